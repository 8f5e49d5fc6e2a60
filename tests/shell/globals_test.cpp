// Shared state, the two dialog routines, the picture scaler, file types, the toolbar extension
// and the bundle pictures.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

#include "framework/picture.h"
#include "framework/toolbar.h"
#include "shell/bundle_pictures.h"
#include "shell/file_types.h"
#include "shell/globals.h"
#include "shell/toolbar_extensions.h"
#include "tests/qt_support/qt_test_support.h"

namespace {

TEST(GlobalsTest, StartsWithThePlaceholderOnly) {
    // aFolderItems starts with one null placeholder at index 0, so UBound, the last index, is 0.
    ASSERT_EQ(Globals::aFolderItems.size(), 1u);
    EXPECT_EQ(Globals::aFolderItems[0], nullptr);
    EXPECT_EQ(Globals::UBound(), 0);
    EXPECT_FALSE(Globals::m_bQuitting);
    EXPECT_TRUE(Globals::g_bAutoCheckForUpdates);
    EXPECT_EQ(Globals::g_TmrQuit, nullptr);
}

TEST(GlobalsTest, MessageBoxHasANoteIconAndOneOkButton) {
    // The answerer catches the dialog when it opens and presses its "action" button, which is OK
    // here.
    test::DialogAnswerer answerer([](QDialog& dialog) { test::ClickButton(dialog, "action"); });
    Globals::MessageBox("Done", "All went well.");
    ASSERT_EQ(answerer.seen.size(), 1u);
    const auto& seen = answerer.seen[0];
    EXPECT_EQ(seen.text, "Done");
    EXPECT_EQ(seen.informativeText, "All went well.");
    EXPECT_EQ(seen.captions, QStringList{"OK"});
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.title, "");
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
}

// An empty caption hides its button. Example: the second row has no cancel caption, so only action
// and alternate show.
TEST(GlobalsTest, QuestionBoxShowsOnlyCaptionedButtons) {
    struct Row {
        QString action, cancel, alternate;
        QStringList visible;
    };
    const Row rows[] = {
        {"Yes", "No", "", {"action", "cancel"}},
        {"Continue", "", "Stop", {"action", "alternate"}},
        {"A", "C", "B", {"action", "alternate", "cancel"}},
    };
    for (const auto& row : rows) {
        test::DialogAnswerer answerer([](QDialog& dialog) { dialog.reject(); });
        Globals::QuestionBox("Q", "E", row.action, row.cancel, row.alternate);
        ASSERT_EQ(answerer.seen.size(), 1u);
        QStringList visible = answerer.seen[0].visibleButtons;
        // Sorted before comparison, so the test does not depend on the order in which the buttons
        // appear.
        visible.sort();
        EXPECT_EQ(visible, row.visible) << row.action.toStdString();
        EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Question);
        EXPECT_EQ(answerer.seen[0].modality, Qt::ApplicationModal);
    }
}

TEST(GlobalsTest, QuestionBoxResults) {
    struct Row {
        const char* press;
        int result;
    };
    // Action returns 0, cancel 1 and alternate 2; Escape and closing the window both count as
    // cancel.
    const Row rows[] = {{"action", 0}, {"alternate", 2}, {"cancel", 1}, {"escape", 1}, {"close", 1}};
    for (const auto& row : rows) {
        test::DialogAnswerer answerer([&](QDialog& dialog) {
            const QString press = row.press;
            if (press == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (press == "close") dialog.close();
            else test::ClickButton(dialog, press);
        });
        EXPECT_EQ(Globals::QuestionBox("Q", "", "Go", "Cancel", "Other"), row.result) << row.press;
    }
}

// The longer side is scaled to 16 and the other in proportion, and small pictures grow too.
// Example: 3x2 gives 16 wide and 2*16/3 = 10.67, expected as 10, so the height is truncated, not
// rounded.
TEST(GlobalsTest, ResizePicFitsTheLongerSide) {
    struct Row {
        int width, height, newWidth, newHeight;
    };
    const Row rows[] = {{100, 50, 16, 8}, {50, 100, 8, 16}, {40, 40, 16, 16}, {8, 8, 16, 16}, {3, 2, 16, 10}};
    for (const auto& row : rows) {
        auto pic = std::make_shared<Picture>(row.width, row.height);
        pic->SetHorizontalResolution(144);
        pic->SetVerticalResolution(96);
        auto result = Globals::ResizePic(pic, 16, 16);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Width(), row.newWidth) << row.width << "x" << row.height;
        EXPECT_EQ(result->Height(), row.newHeight) << row.width << "x" << row.height;
        // The resolutions are carried over even when they differ between the two axes.
        EXPECT_NEAR(result->HorizontalResolution(), 144, 0.1);
        EXPECT_NEAR(result->VerticalResolution(), 96, 0.1);
    }
    // No picture in gives no picture out.
    EXPECT_EQ(Globals::ResizePic(nullptr, 16, 16), nullptr);
}

TEST(FileTypesTest, TheFourTypes) {
    // Must run before any accessor is used.
    FileTypes::_Initialize();
    ASSERT_NE(FileTypes::AudioMp3(), nullptr);
    EXPECT_EQ(FileTypes::AudioMp3()->Name, "audio/mp3");
    EXPECT_EQ(FileTypes::AudioMp3()->Extensions, ".mp3;.swa");
    // Extensions are listed separated by semicolons and are matched regardless of case, so
    // "Song.MP3" matches ".mp3".
    EXPECT_TRUE(FileTypes::AudioMp3()->Matches("/x/Song.MP3"));
    EXPECT_TRUE(FileTypes::AudioMp3()->Matches("/x/a.swa"));
    EXPECT_FALSE(FileTypes::AudioMp3()->Matches("/x/a.m4a"));
    EXPECT_EQ(FileTypes::AudioM4a()->MacType, "M4A");
    EXPECT_EQ(FileTypes::AudioM4a()->MacCreator, "hook");
    EXPECT_TRUE(FileTypes::AudioM4a()->Matches("b.m4a"));
    ASSERT_NE(FileTypes::ByName("prefs file"), nullptr);
    // ByName ignores case: "prefs file" and "Prefs File" find the same type.
    EXPECT_EQ(FileTypes::ByName("Prefs File")->MacType, "pref");
    EXPECT_EQ(FileTypes::ByName("Prefs File")->MacCreator, "Krvn");
    EXPECT_EQ(FileTypes::ByName("special/any")->MacType, "????");
}

TEST(ToolbarExtensionsTest, ButtonEnabledFindsTheFirstItemIgnoringCase) {
    Toolbar toolbar;
    // Two items share a name, so the test can tell whether one match or every match is changed.
    for (const char* name : {"tbAdd", "tbStitch", "tbStitch"}) {
        auto* item = new ToolItem;
        item->SetName(name);
        item->SetEnabled(false);
        toolbar.Append(item);
    }
    // The name is matched regardless of case, and only the first match, index 1, is enabled; a
    // name that matches nothing changes no item.
    ToolbarExtensions::ButtonEnabled(toolbar, "TBSTITCH", true);
    EXPECT_FALSE(toolbar.Item(0)->Enabled());
    EXPECT_TRUE(toolbar.Item(1)->Enabled());
    EXPECT_FALSE(toolbar.Item(2)->Enabled());
    ToolbarExtensions::ButtonEnabled(toolbar, "tbNothing", true);
    EXPECT_FALSE(toolbar.Item(0)->Enabled());
    EXPECT_FALSE(toolbar.Item(2)->Enabled());
}

// The only test that reads aboutmask, so its cache starts empty here.
TEST(BundlePicturesTest, MissingPictureIsTriedAgain) {
    test::FakeBundle bundle(false);
    // A missing picture gives null and is not cached, so the call after the file is copied in does
    // load it.
    EXPECT_EQ(Pictures::aboutmask(), nullptr);
    EXPECT_EQ(Pictures::aboutmask(), nullptr);
    std::filesystem::copy(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources/aboutmask.jpg",
                          bundle.Resources() / "aboutmask.jpg");
    auto first = Pictures::aboutmask();
    ASSERT_NE(first, nullptr);
    std::filesystem::remove(bundle.Resources() / "aboutmask.jpg");
    EXPECT_EQ(Pictures::aboutmask(), first);  // once read, kept
}

// Each accessor returns a loaded picture with a positive width, and a second call returns the same
// shared pointer.
TEST(BundlePicturesTest, AllTwelveLoadFromTheBundle) {
    test::FakeBundle bundle;
    struct Row {
        std::shared_ptr<Picture> (*accessor)();
        const char* name;
    };
    const Row rows[] = {
        {&Pictures::LibrarySelection, "LibrarySelection"}, {&Pictures::LibrarySelectionGray, "LibrarySelectionGray"},
        {&Pictures::Delete, "Delete"}, {&Pictures::Up, "Up"}, {&Pictures::Down, "Down"}, {&Pictures::Open, "Open"},
        {&Pictures::Save, "Save"}, {&Pictures::Question, "Question"}, {&Pictures::Question_Mask, "Question_Mask"},
        {&Pictures::Inspect, "Inspect"}, {&Pictures::about, "about"}, {&Pictures::aboutmask, "aboutmask"},
    };
    for (const auto& row : rows) {
        auto picture = row.accessor();
        ASSERT_NE(picture, nullptr) << row.name;
        EXPECT_GT(picture->Width(), 0) << row.name;
        EXPECT_EQ(row.accessor(), picture) << row.name;
    }
}

}  // namespace
