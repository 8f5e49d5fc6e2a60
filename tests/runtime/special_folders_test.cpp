// XDG folders.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/special_folders.h"
#include "tests/support/test_support.h"

TEST(SpecialFolder, DesktopFromUserDirsOrFallback) {
    test::TempDir home;
    const char* oldHome = std::getenv("HOME");
    // getenv may return null when HOME is unset, and its pointer may not outlive setenv, so the
    // value is copied first.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.Path().c_str(), 1);
    // With both unset, the first three checks see the folders that follow from HOME alone.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DESKTOP_DIR");
    EXPECT_EQ(SpecialFolder::Desktop(), home.Path() / "Desktop");
    EXPECT_EQ(SpecialFolder::ConfigHome(), home.Path() / ".config");
    EXPECT_EQ(SpecialFolder::DataHome(), home.Path() / ".local" / "share");

    std::filesystem::create_directories(home.Path() / ".config");
    test::WriteFileBytes(home.Path() / ".config" / "user-dirs.dirs",
                         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"/srv/music\"\n");
    // $HOME inside the user-dirs file is replaced by the value of HOME.
    EXPECT_EQ(SpecialFolder::Desktop(), home.Path().string() + "/Schreibtisch");
    EXPECT_EQ(SpecialFolder::Music(), "/srv/music");
    setenv("XDG_DESKTOP_DIR", "/elsewhere", 1);
    // The environment variable wins over the user-dirs file.
    EXPECT_EQ(SpecialFolder::Desktop(), "/elsewhere");
    unsetenv("XDG_DESKTOP_DIR");
    // Puts back the HOME value copied at the start.
    setenv("HOME", savedHome.c_str(), 1);
}
