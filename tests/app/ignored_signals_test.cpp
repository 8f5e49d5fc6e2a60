// The program started with SIGHUP and SIGINT ignored (nohup, a session without a terminal) keeps
// them ignored: a hang-up during a stitch leaves it going on. The programs it starts see SIGXFSZ
// at its default action.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>

#include <QFileDialog>
#include <QMessageBox>

#include "filelist/toolbar1.h"
#include "framework/thread.h"
#include "runtime/binary_stream.h"
#include "stitch/win_mp3_info.h"
#include "tests/app/startup_fixture.h"
#include "tests/app/stitch_session.h"
#include "tests/filelist/list_actions.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<int, 2> kIgnored{SIGHUP, SIGINT};

// SIGHUP and SIGINT ignored from before the start-up routine runs until after Finalise, which
// leaves them so; then what was there before.
class IgnoringHangUps {
protected:
    ~IgnoringHangUps() {
        for (const int signal : kIgnored) {
            struct sigaction after {};
            ::sigaction(signal, nullptr, &after);
            EXPECT_EQ(after.sa_handler, SIG_IGN) << sigabbrev_np(signal) << " after Finalise";
        }
    }

private:
    test::SignalActions ignored_{kIgnored, SIG_IGN};
};

struct IgnoredSignals : IgnoringHangUps, test::StartupFixture {};

TEST_F(IgnoredSignals, AHangUpDuringAStitchLeavesItGoingOn) {
    winMain* opened = test::OpenWindowListing({test::MakeMp3(files / "a.mp3", 1.0), test::MakeMp3(files / "b.mp3", 1.0)});
    ASSERT_NE(opened, nullptr);
    winMain& window = *opened;

    // The hang-up comes while the first chunk is written into the temporary file.
    const test::FirstTemporaryWrite firstWrite(files / "joined.mp3", [] {
        for (const int signal : kIgnored) std::raise(signal);
    });
    std::vector<std::string> messages;
    answer = [&](QDialog& dialog) {
        if (test::SaveInto(dialog, files / "joined.mp3")) return true;
        if (auto* sheet = dynamic_cast<winMP3Info*>(&dialog)) {
            sheet->btnOK()->click();
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) messages.push_back(box->text().toStdString());
        return false;
    };
    test::Paint(window);
    test::Press(window.Toolbar11()->tbStitch);
    ASSERT_TRUE(test::WaitUntil(
        [&] { return !firstWrite.Temporary().empty() && !window.ThreadStitchTheFiles()->IsRunning() && (!messages.empty() || !quits.empty()); },
        60000));
    answer = nullptr;

    EXPECT_EQ(messages, std::vector<std::string>{"New File Was Created"});
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(fs::exists(files / "joined.mp3"));
    EXPECT_EQ(test::SortedNames(files.Path()), (std::vector<std::string>{"a.mp3", "b.mp3", "joined.mp3"}));
}

TEST_F(IgnoredSignals, ProgramsStartedAfterStartUpSeeSigxfszAtItsDefault) {
    // A browser or file manager started now would inherit these.
    EXPECT_FALSE(test::IgnoredByAChild(SIGXFSZ));
    for (const int signal : kIgnored) EXPECT_TRUE(test::IgnoredByAChild(signal)) << sigabbrev_np(signal);
}

}  // namespace
