// The application-support folder in the XDG data home.
#include <gtest/gtest.h>

#include "shell/application_support.h"
#include "tests/shell/shell_test_env.h"

namespace fs = std::filesystem;

// The data home lies three levels below a temporary folder and none of those levels exist yet, so
// the routine has to create every missing parent before the application folder; the item it
// returns names the data home joined with that folder.
TEST(UserApplicationSupport, CreatesMissingDataHomeWithParentsAndQuorvex) {
    test::TempDir dir;
    const fs::path dataHome = dir.Path() / "a" / "b" / "share";
    test::ScopedEnv env("XDG_DATA_HOME", dataHome.string());
    const auto folder = modApplicationSupport::UserApplicationSupport();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Path(), dataHome / "Quorvex");
    EXPECT_TRUE(fs::is_directory(dataHome / "Quorvex"));
}

// With XDG_DATA_HOME removed, the folder is placed under HOME at .local/share, the XDG default,
// and is created there.
TEST(UserApplicationSupport, WithoutXdgDataHomeUsesLocalShareInHome) {
    test::TempDir home;
    test::ScopedEnv homeEnv("HOME", home.Path().string());
    test::ScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);
    const auto folder = modApplicationSupport::UserApplicationSupport();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Path(), home.Path() / ".local" / "share" / "Quorvex");
    EXPECT_TRUE(fs::is_directory(folder->Path()));
}

TEST(UserApplicationSupport, KeepsAnExistingFolderAndItsFiles) {
    test::TempHome home;
    fs::create_directories(home.Support());
    // The file is written before the call and must still read back afterwards, so an existing
    // folder is reused as it is, not recreated or emptied.
    test::WriteFileBytes(home.Support() / "KR2xAgreed", "Agreed\n");
    const auto folder = modApplicationSupport::UserApplicationSupport();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(test::ReadFileBytes(folder->Path() / "KR2xAgreed"), "Agreed\n");
}

// A regular file where a folder must be: the creation fails unnoticed and the reference comes back.
TEST(UserApplicationSupport, FailedCreationIsNotNoticed) {
    // Each pass blocks a different level: a file named data stands where the data home should be,
    // or, once the data home exists, a file stands at the application folder's own place.
    for (const char* blocked : {"data", "data/Quorvex"}) {
        SCOPED_TRACE(blocked);
        test::TempHome home;
        if (std::string(blocked) == "data/Quorvex") fs::create_directories(home.DataHome());
        test::WriteFileBytes(home.dir.Path() / blocked, "not a folder");
        std::unique_ptr<FolderItem> folder;
        EXPECT_NO_THROW(folder = modApplicationSupport::UserApplicationSupport());
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->Path(), home.Support());
        // Directory() is false, so nothing was made at that path, yet the item still names it.
        EXPECT_FALSE(folder->Directory());
    }
}
