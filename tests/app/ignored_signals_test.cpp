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
#include "tests/filelist/list_actions.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<int, 2> kIgnored{SIGHUP, SIGINT};

bool IgnoredByAChild(int signal) { return (test::SignalsIgnoredByAChild() >> (signal - 1) & 1) != 0; }

// SIGHUP and SIGINT ignored from before the start-up routine runs until after Finalise, which
// leaves them so; then what was there before.
class IgnoringHangUps {
protected:
    IgnoringHangUps() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (std::size_t i = 0; i < kIgnored.size(); ++i) ::sigaction(kIgnored[i], &ignore, &before_[i]);
    }
    ~IgnoringHangUps() {
        for (std::size_t i = 0; i < kIgnored.size(); ++i) {
            struct sigaction after {};
            ::sigaction(kIgnored[i], &before_[i], &after);
            EXPECT_EQ(after.sa_handler, SIG_IGN) << sigabbrev_np(kIgnored[i]) << " after Finalise";
        }
    }

private:
    std::array<struct sigaction, kIgnored.size()> before_{};
};

struct IgnoredSignals : IgnoringHangUps, test::StartupFixture {};

TEST_F(IgnoredSignals, AHangUpDuringAStitchLeavesItGoingOn) {
    const fs::path a = test::MakeMp3(files / "a.mp3", 1.0), b = test::MakeMp3(files / "b.mp3", 1.0);
    Startup::RaiseStartEvents({Q(a), Q(b)});
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); }));
    winMain& window = *winMain::Existing();
    ASSERT_TRUE(test::WaitUntil([&] { return !window.ThreadRefillListbox()->IsRunning(); }));

    // The hang-up comes while the first chunk is written into the temporary file.
    fs::path temporary;
    struct SeamGuard {
        ~SeamGuard() { BinaryStream::WriteFunction = nullptr; }
    } guard;
    BinaryStream::WriteFunction = [&](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
        const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
        if (temporary.empty() && path.filename().string().starts_with(".joined.mp3.stitch-")) {
            temporary = path;
            for (const int signal : kIgnored) std::raise(signal);
        }
        return ::pwrite(fd, data, size, offset);
    };
    std::vector<std::string> messages;
    answer = [&](QDialog& dialog) {
        if (auto* save = qobject_cast<QFileDialog*>(&dialog)) {
            save->selectFile(Q(files / "joined.mp3"));
            static_cast<QDialog*>(save)->accept();
            return true;
        }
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
        [&] { return !temporary.empty() && !window.ThreadStitchTheFiles()->IsRunning() && (!messages.empty() || !quits.empty()); },
        60000));
    answer = nullptr;

    EXPECT_EQ(messages, std::vector<std::string>{"New File Was Created"});
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(fs::exists(files / "joined.mp3"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(files.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b.mp3", "joined.mp3"}));
}

TEST_F(IgnoredSignals, ProgramsStartedAfterStartUpSeeSigxfszAtItsDefault) {
    // A browser or file manager started now would inherit these.
    EXPECT_FALSE(IgnoredByAChild(SIGXFSZ));
    for (const int signal : kIgnored) EXPECT_TRUE(IgnoredByAChild(signal)) << sigabbrev_np(signal);
}

}  // namespace
