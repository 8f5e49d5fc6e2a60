// The dialog service: message dialogs' buttons and answers, their parent, and the recording of
// opened pages.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

#include "framework/dialogs.h"
#include "framework/window.h"
#include "tests/qt_support/qt_test_support.h"

namespace {

// A click naming "escape" presses Escape, and "close" rejects the dialog without any button.
struct AnswerCase {
    const char* click;  // object name of the button pressed, or "escape" / "close"
    DialogAnswer expected;
};

// The dialog has action, alternate and cancel buttons. Escape counts as Cancel because a cancel
// button exists, while a plain reject gives None.
TEST(DialogsTest, AnswerFollowsTheButtonPressed) {
    const AnswerCase cases[] = {
        {"action", DialogAnswer::Action},
        {"alternate", DialogAnswer::Alternate},
        {"cancel", DialogAnswer::Cancel},
        {"escape", DialogAnswer::Cancel},
        {"close", DialogAnswer::None},
    };
    for (const auto& c : cases) {
        // A new answerer per case makes each ShowMessageDialog call get that case's click.
        test::DialogAnswerer answerer([&](QDialog& dialog) {
            const QString click = c.click;
            if (click == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (click == "close") dialog.reject();
            else test::ClickButton(dialog, click);
        });
        MessageDialogSpec spec;
        spec.Message = "Message";
        spec.AlternateButton = {true, "Other"};
        spec.CancelButton = {true, "Cancel"};
        EXPECT_EQ(ShowMessageDialog(spec), c.expected) << c.click;
    }
}

TEST(DialogsTest, EscapeWithoutCancelButtonDoesNothing) {
    test::DialogAnswerer answerer([](QDialog& dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        test::ClickButton(dialog, "action");
    });
    // Only an alternate button is set, so there is no cancel button for Escape to trigger.
    MessageDialogSpec spec;
    spec.AlternateButton = {true, "Other"};
    EXPECT_EQ(ShowMessageDialog(spec), DialogAnswer::Action);
}

TEST(DialogsTest, MsgBoxShowsOneOkButtonApplicationModal) {
    test::DialogAnswerer answerer([](QDialog& dialog) { test::ClickButton(dialog, "action"); });
    MsgBox("Hello there.");
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].text, "Hello there.");
    EXPECT_EQ(answerer.seen[0].captions, QStringList{"OK"});
    EXPECT_EQ(answerer.seen[0].modality, Qt::ApplicationModal);
}

// A message takes the main window as parent only when one is set and shown; an explicit window
// makes it a window-modal sheet.
TEST(DialogsTest, AMessageBelongsToTheMainWindowWhileItIsShown) {
    QWidget* parentSeen = nullptr;
    test::DialogAnswerer answerer([&](QDialog& dialog) {
        parentSeen = dialog.parentWidget();
        test::ClickButton(dialog, "action");
    });
    MsgBox("No main window.");
    EXPECT_EQ(parentSeen, nullptr);

    Window main;
    Window::SetMainWindow(&main);
    MsgBox("Main window hidden.");
    EXPECT_EQ(parentSeen, nullptr);

    main.show();
    MsgBox("Main window shown.");
    EXPECT_EQ(parentSeen, &main);
    // Still application-modal, not a sheet.
    EXPECT_EQ(answerer.seen.back().modality, Qt::ApplicationModal);

    // A sheet keeps its own window.
    Window other;
    other.show();
    MessageDialogSpec spec;
    ShowMessageDialog(spec, &other);
    EXPECT_EQ(parentSeen, &other);
    EXPECT_EQ(answerer.seen.back().modality, Qt::WindowModal);
    // The main window is cleared because main and other are locals destroyed at the end of this
    // test.
    Window::SetMainWindow(nullptr);
}

// The recorder captures opens. ShowURL passes the URL through unchanged, and LaunchFile turns the
// path into a local file URL.
TEST(DialogsTest, ShowURLAndLaunchGoThroughTheOpener) {
    test::OpenRecorder recorder;
    EXPECT_TRUE(ShowURL("http://127.0.0.1/page"));
    EXPECT_TRUE(LaunchFile("/tmp/help.html"));
    ASSERT_EQ(recorder.opened.size(), 2u);
    EXPECT_EQ(recorder.opened[0].toString(), "http://127.0.0.1/page");
    EXPECT_EQ(recorder.opened[1].toLocalFile(), "/tmp/help.html");
}

}  // namespace
