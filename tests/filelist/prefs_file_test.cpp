// The bounds file: big-endian round trip, short and odd-length files, a missing file.
#include "filelist/prefs_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_support.h"

namespace {

// Location is built from XDG_CONFIG_HOME, so the test points it at a temporary folder and then
// restores the old value, or unsets it if there was none.
TEST(PrefsFile, LivesInTheConfigHome) {
    test::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the pointer getenv returns may not survive the setenv that
    // follows.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(PrefsFile::Location(), dir.Path() / "Korvane Prefs");
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

TEST(PrefsFile, RoundTripIsEightBigEndianBytes) {
    test::TempDir dir;
    const auto path = dir / "config" / "Korvane Prefs";  // the folder is created
    ASSERT_TRUE(PrefsFile::Write(path, -20, 300, 400, 328));
    // Each value is written as a 16-bit big-endian two's-complement word, in the order left, top,
    // width, height, so -20 becomes FFEC and 300 becomes 012C.
    EXPECT_EQ(test::HexOf(test::ReadFileBytes(path)), "FFEC012C01900148");
    const auto bounds = PrefsFile::Read(path);
    EXPECT_EQ(bounds.left, -20);
    EXPECT_EQ(bounds.top, 300);
    EXPECT_EQ(bounds.width, 400);
    EXPECT_EQ(bounds.height, 328);
}

TEST(PrefsFile, WriteReplacesALongerFileAndClamps) {
    test::TempDir dir;
    const auto path = dir / "Korvane Prefs";
    test::WriteFileBytes(path, std::string(100, 'x'));
    // The 100-byte file is cut to eight bytes, and values outside the 16-bit range are clamped:
    // 40000 to 32767 (7FFF) and -40000 to -32768 (8000).
    ASSERT_TRUE(PrefsFile::Write(path, 40000, -40000, 0, 32767));
    EXPECT_EQ(test::HexOf(test::ReadFileBytes(path)), "7FFF800000007FFF");
}

TEST(PrefsFile, ShortFilesGiveOnlyTheValuesTheyHold) {
    struct Case {
        std::string bytes;
        int count;
    };
    // Read takes one value per complete two-byte pair, up to four: seven bytes give three values,
    // a trailing odd byte is ignored, and bytes past the eighth are ignored.
    const Case cases[] = {
        {"", 0},
        {test::Bytes({0x00}), 0},
        {test::Bytes({0x00, 0x0A}), 1},
        {test::Bytes({0x00, 0x0A, 0x00, 0x14}), 2},
        {test::Bytes({0x00, 0x0A, 0x00, 0x14, 0x01}), 2},
        {test::Bytes({0x00, 0x0A, 0x00, 0x14, 0x01, 0x2C, 0x01}), 3},
        {test::Bytes({0x00, 0x0A, 0x00, 0x14, 0x01, 0x2C, 0x01, 0x48, 0x99, 0x99}), 4},
    };
    test::TempDir dir;
    const auto path = dir / "Korvane Prefs";
    for (const Case& c : cases) {
        test::WriteFileBytes(path, c.bytes);
        const auto b = PrefsFile::Read(path);
        const std::optional<std::int16_t> expected[] = {10, 20, 300, 328};
        const std::optional<std::int16_t>* got[] = {&b.left, &b.top, &b.width, &b.height};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(*got[i], i < c.count ? expected[i] : std::nullopt) << c.bytes.size() << " bytes, value " << i;
        }
    }
}

TEST(PrefsFile, MissingOrUnusableFileGivesNothing) {
    test::TempDir dir;
    // Both an absent file and a path that is a folder read as four empty values.
    for (const auto& path : {dir / "absent", dir.Path()}) {
        const auto b = PrefsFile::Read(path);
        EXPECT_FALSE(b.left || b.top || b.width || b.height) << path;
    }
    // A regular file standing where the config folder must be.
    test::WriteFileBytes(dir / "config", "");
    // Write reports false when it cannot create the parent folder because a regular file has taken
    // its name.
    EXPECT_FALSE(PrefsFile::Write(dir / "config" / "Korvane Prefs", 1, 2, 3, 4));
}

}  // namespace
