// Pictures (scaling, JPEG saving, masks), the plug-in checks and the bundle's paths.
#include <gtest/gtest.h>

#include "framework/bundle.h"
#include "framework/picture.h"
#include "framework/plugin_functions.h"
#include "tests/support/test_support.h"

namespace {

TEST(PictureTest, ScaleGivesExactSizeWithoutSmoothing) {
    // A red and a blue pixel are scaled to 4 by 3. Columns 0 and 1 take pixel 0 and columns 2 and
    // 3 take pixel 1, so x = 1 is pure red and x = 2 is pure blue.
    Picture picture(2, 1);
    picture.Image().setPixelColor(0, 0, Qt::red);
    picture.Image().setPixelColor(1, 0, Qt::blue);
    auto scaled = PluginFunctions::ScalePicture(&picture, 4, 3);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->Width(), 4);
    EXPECT_EQ(scaled->Height(), 3);
    // Nearest neighbour: no blended colours.
    EXPECT_EQ(scaled->Image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(scaled->Image().pixelColor(2, 1), QColor(Qt::blue));
    // Scaling a null picture gives null.
    EXPECT_EQ(PluginFunctions::ScalePicture(nullptr, 4, 4), nullptr);
}

TEST(PictureTest, SavesAsJpegAndOpensAgain) {
    test::TempDir dir;
    Picture picture(8, 8);
    picture.Image().fill(Qt::green);
    ASSERT_TRUE(picture.SaveAsJPEG(dir / "p.jpg"));
    const std::string bytes = test::ReadFileBytes(dir / "p.jpg");
    ASSERT_GE(bytes.size(), 2u);
    // Checks the first two bytes of the saved file, written as hex.
    EXPECT_EQ(test::HexOf(bytes.substr(0, 2)), "FFD8");
    auto opened = Picture::Open(dir / "p.jpg");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Width(), 8);
    // A missing file and a file holding text both open as null.
    EXPECT_EQ(Picture::Open(dir / "missing.png"), nullptr);
    test::WriteFileBytes(dir / "junk.png", "not a picture");
    EXPECT_EQ(Picture::Open(dir / "junk.png"), nullptr);
}

TEST(PictureTest, BlackInTheMaskIsTransparent) {
    Picture picture(2, 1);
    picture.Image().fill(Qt::red);
    // Only the left mask pixel is set to black, so only pixel (0, 0) becomes fully transparent.
    picture.Mask().Image().setPixelColor(0, 0, Qt::black);
    const QImage composited = picture.Composited();
    EXPECT_EQ(qAlpha(composited.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(composited.pixel(1, 0)), 255);
}

// Both checks answer true by default. A setter replaces a check, and passing an empty function
// brings the default back.
TEST(PluginFunctionsTest, ChecksAnswerAndCanBeReplaced) {
    EXPECT_TRUE(PluginFunctions::MediaComponentPresent());
    EXPECT_TRUE(PluginFunctions::SupportedSystem());
    PluginFunctions::SetMediaComponentCheck([] { return false; });
    PluginFunctions::SetSupportedSystemCheck([] { return false; });
    EXPECT_FALSE(PluginFunctions::MediaComponentPresent());
    EXPECT_FALSE(PluginFunctions::SupportedSystem());
    PluginFunctions::SetMediaComponentCheck({});
    PluginFunctions::SetSupportedSystemCheck({});
    EXPECT_TRUE(PluginFunctions::MediaComponentPresent());
}

TEST(BundleTest, PathsFollowTheExecutable) {
    // For an executable at Contents/MacOS inside a .app folder, Resources is the sibling of MacOS
    // and the application folder is the one holding the .app.
    Bundle::SetExecutableFileForTesting("/apps/Korvane.app/Contents/MacOS/korvane");
    EXPECT_EQ(Bundle::ResourcesFolder(), "/apps/Korvane.app/Contents/Resources");
    EXPECT_EQ(Bundle::ApplicationFolder(), "/apps");
    EXPECT_EQ(Bundle::GetFolderItem("Korvane.app").Path(), "/apps/Korvane.app");
    // An executable outside such a layout has no resources folder, and its own folder is the
    // application folder.
    Bundle::SetExecutableFileForTesting("/opt/bin/korvane");
    EXPECT_EQ(Bundle::ResourcesFolder(), "");
    EXPECT_EQ(Bundle::ApplicationFolder(), "/opt/bin");
    // An empty path goes back to the real executable, which is the test binary.
    Bundle::SetExecutableFileForTesting({});
    EXPECT_EQ(Bundle::ExecutableFile().filename(), "framework_tests");
}

}  // namespace
