// The agreement window: Disagree, Return, the close box, Agree and an unwritable folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "framework/application.h"
#include "shell/globals.h"
#include "shell/win_about.h"
#include "shell/win_eula.h"
#include "tests/qt_support/qt_test_support.h"
#include "tests/shell/shell_test_env.h"

namespace fs = std::filesystem;

namespace {

// Runs the deferred deletions of closed windows.
void Settle() {
    // Deletes the windows that deleteLater queued when they closed, so Existing() returns null
    // afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class AgreementWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // m_bQuitting is process-wide, so each test starts with it cleared.
        Globals::m_bQuitting = false;
        // Quitting is counted instead of ending the test process.
        Application::SetQuitHandler([this](int) { ++quits; });
    }
    void TearDown() override {
        // Agree leaves the About box open; it is closed so the next test starts without one.
        if (winAbout::Existing() != nullptr) winAbout::Existing()->close();
        Settle();
        Application::SetQuitHandler({});
        Globals::m_bQuitting = false;
    }

    // Shows the window modally; react handles it once it is up (and any message box after it).
    void ShowAgreement(const std::function<void(winEULA&)>& react) {
        // Called for each dialog shown while ShowModal runs.
        test::DialogAnswerer answerer([&](QDialog& dialog) {
            if (auto* window = dynamic_cast<winEULA*>(&dialog)) {
                EXPECT_TRUE(window->isVisible());
                react(*window);
            } else {
                // Any other dialog, a message box, is answered with its "action" button so the
                // modal loop can end.
                test::ClickButton(dialog, "action");
            }
        });
        // Returns once the window is closed.
        winEULA::Instance()->ShowModal();
        // The dialogs seen are kept for the tests to check the messages.
        messages = answerer.seen;
        Settle();
    }

    // The marker lives in the temporary home's support folder.
    fs::path Marker() const { return home.Support() / "KR2xAgreed"; }

    test::TempHome home;
    std::vector<test::SeenDialog> messages;
    int quits = 0;
};

TEST_F(AgreementWindowTest, Layout) {
    // Instance creates the window without showing it.
    EXPECT_FALSE(winEULA::Instance()->isVisible());  // hidden until shown
    ShowAgreement([](winEULA& window) {
        EXPECT_EQ(window.windowTitle(), "End User License Agreement");
        EXPECT_EQ(window.size(), QSize(588, 347));
        EXPECT_EQ(window.btnDisagree()->text(), "Disagree");
        EXPECT_EQ(window.btnDisagree()->geometry(), QRect(216, 307, 78, 20));
        // Disagree is the default button, so Return declines.
        EXPECT_TRUE(window.btnDisagree()->isDefault());
        EXPECT_EQ(window.btnAgree()->text(), "Agree");
        EXPECT_EQ(window.btnAgree()->geometry(), QRect(318, 307, 75, 20));
        EXPECT_EQ(window.txtEULA()->geometry(), QRect(20, 14, 548, 273));
        EXPECT_TRUE(window.txtEULA()->isReadOnly());
        EXPECT_TRUE(window.txtEULA()->toPlainText().startsWith("KORVANE END USER LICENSE AGREEMENT"));
        // Resizing moves no control.
        window.resize(800, 500);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.btnAgree()->geometry(), QRect(318, 307, 75, 20));
        EXPECT_EQ(window.txtEULA()->geometry(), QRect(20, 14, 548, 273));
        window.close();
    });
    // The window was deleted once closed and settled.
    EXPECT_EQ(winEULA::Existing(), nullptr);
}

TEST_F(AgreementWindowTest, DisagreeAndReturnDecline) {
    const std::function<void(winEULA&)> ways[] = {
        [](winEULA& w) { w.btnDisagree()->click(); },
        [](winEULA& w) { QTest::keyClick(&w, Qt::Key_Return); },
        [](winEULA& w) {
            w.txtEULA()->setFocus();
            // Return pressed inside the read-only text still reaches the default button.
            QTest::keyClick(w.txtEULA(), Qt::Key_Return);
        },
    };
    for (const auto& way : ways) {
        // Reset for each way, since the one before set it.
        Globals::m_bQuitting = false;
        ShowAgreement(way);
        EXPECT_TRUE(Globals::m_bQuitting);
        EXPECT_FALSE(fs::exists(Marker()));
        EXPECT_EQ(winEULA::Existing(), nullptr);
        EXPECT_EQ(winAbout::Existing(), nullptr);
        // Declining shows no message box.
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(AgreementWindowTest, CloseBoxNeitherQuitsNorAgrees) {
    ShowAgreement([](winEULA& w) { w.close(); });
    // The close box differs from Disagree: it does not quit.
    EXPECT_FALSE(Globals::m_bQuitting);
    EXPECT_FALSE(fs::exists(Marker()));
    EXPECT_EQ(winEULA::Existing(), nullptr);
    EXPECT_EQ(winAbout::Existing(), nullptr);
}

TEST_F(AgreementWindowTest, AgreeWritesTheMarkerAndShowsTheAboutBox) {
    fs::create_directories(home.Support());
    // The old marker must be replaced by the new line.
    test::WriteFileBytes(Marker(), "an older marker with other content");
    ShowAgreement([](winEULA& w) { w.btnAgree()->click(); });
    EXPECT_FALSE(Globals::m_bQuitting);
    EXPECT_EQ(test::ReadFileBytes(Marker()), "Agreed\n");
    EXPECT_EQ(winEULA::Existing(), nullptr);
    ASSERT_NE(winAbout::Existing(), nullptr);
    EXPECT_TRUE(winAbout::Existing()->isVisible());
    EXPECT_TRUE(messages.empty());
}

TEST_F(AgreementWindowTest, AgreeOnFirstStartCreatesTheFolders) {
    // No support folder exists beforehand; Agree creates it.
    ShowAgreement([](winEULA& w) { w.btnAgree()->click(); });
    EXPECT_EQ(test::ReadFileBytes(Marker()), "Agreed\n");
    EXPECT_NE(winAbout::Existing(), nullptr);
}

// A regular file stands where the application-support folder must be.
TEST_F(AgreementWindowTest, UnwritableFolderGivesTheAgreementMessage) {
    // The blocking file stands either at the data home itself or at its Quorvex folder inside it.
    for (const char* blocked : {"data", "data/Quorvex"}) {
        SCOPED_TRACE(blocked);
        fs::remove_all(home.DataHome());
        // For the inner case, the data home must exist to hold the blocking file.
        if (std::string(blocked) != "data") fs::create_directories(home.DataHome());
        test::WriteFileBytes(home.dir.Path() / blocked, "not a folder");
        ShowAgreement([](winEULA& w) { w.btnAgree()->click(); });
        // Exactly one message box: the failure is reported once.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Agreement");
        EXPECT_EQ(messages[0].informativeText,
                  "You will need to move the program to a writable drive before this window will stop appearing.");
        // A failed write neither quits nor opens the About box.
        EXPECT_FALSE(Globals::m_bQuitting);
        EXPECT_EQ(winEULA::Existing(), nullptr);
        EXPECT_EQ(winAbout::Existing(), nullptr);
    }
}

}  // namespace
