// SIGTERM, SIGINT and SIGHUP end the program as closing its main window does: a stitch in
// progress stops, also while its tag sheet waits for the user or its tag is being written, its
// temporary file is removed and no output appears.
#include <gtest/gtest.h>

#include <csignal>

#include <QFileDialog>

#include "filelist/toolbar1.h"
#include "framework/thread.h"
#include "stitch/win_mp3_info.h"
#include "runtime/binary_stream.h"
#include "runtime/stop_signal_handlers.h"
#include "tests/app/startup_fixture.h"
#include "tests/app/stitch_session.h"
#include "tests/support/test_support.h"
#include "tests/filelist/list_actions.h"

namespace fs = std::filesystem;

namespace {

// The stop signals at their default actions from before the start-up routine runs, whatever the
// test run was started with (a background job ignores SIGINT), and afterwards as they were.
class StopSignalsAtDefault {
    test::SignalActions atDefault_{kStopSignals, SIG_DFL};
};

struct StopSignalFixture : StopSignalsAtDefault, test::StartupFixture {};
struct StopSignal : StopSignalFixture, ::testing::WithParamInterface<int> {};

TEST_P(StopSignal, EndsAStitchInProgressAsClosingTheWindowDoes) {
    const int signal = GetParam();
    winMain* opened = test::OpenWindowListing({test::MakeMp3(files / "a.mp3", 2.0), test::MakeMp3(files / "b.mp3", 2.0)});
    ASSERT_NE(opened, nullptr);
    winMain& window = *opened;

    // The signal comes while the first chunk is written into the temporary file; the copy
    // goes on only once the program has seen it.
    const test::FirstTemporaryWrite firstWrite(files / "joined.mp3", [signal] {
        std::raise(signal);
        while (!Globals::m_bQuitting) Application::SleepCurrentThread(10);
    });
    answer = [&](QDialog& dialog) { return test::SaveInto(dialog, files / "joined.mp3"); };
    test::Paint(window);
    test::Press(window.Toolbar11()->tbStitch);
    ASSERT_TRUE(test::WaitUntil([&] { return !firstWrite.Temporary().empty() && !window.ThreadStitchTheFiles()->IsRunning(); }, 60000));
    answer = nullptr;

    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(quits.empty());
    EXPECT_FALSE(fs::exists(firstWrite.Temporary()));
    EXPECT_FALSE(fs::exists(files / "joined.mp3"));
    EXPECT_EQ(test::SortedNames(files.Path()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

TEST_F(StopSignalFixture, EndsAStitchWhoseTagSheetIsShownWithoutMakingTheFile) {
    winMain* opened = test::OpenWindowListing({test::MakeMp3(files / "a.mp3", 1.0), test::MakeMp3(files / "b.mp3", 1.0)});
    ASSERT_NE(opened, nullptr);
    winMain& window = *opened;

    // The sheet is left open, as by a user who has not decided yet, when the logout comes.
    bool sheetShown = false;
    answer = [&](QDialog& dialog) {
        if (test::SaveInto(dialog, files / "joined.mp3")) return true;
        if (dynamic_cast<winMP3Info*>(&dialog) == nullptr) return false;
        sheetShown = true;
        std::raise(SIGTERM);
        return true;
    };
    test::Paint(window);
    test::Press(window.Toolbar11()->tbStitch);
    ASSERT_TRUE(test::WaitUntil([&] { return sheetShown && !window.ThreadStitchTheFiles()->IsRunning(); }, 60000));
    answer = nullptr;

    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(quits.empty());
    EXPECT_EQ(test::SortedNames(files.Path()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

// The tag writer rewrites the joined file (the first source has no tag to write over) on a slow
// disk when the logout comes: the program ends as it would after a stop mid-copy, within the
// time it gives its threads, and nothing is left.
TEST_F(StopSignalFixture, EndsAStitchWhoseTagIsBeingWrittenWithoutMakingTheFile) {
    std::string audio;
    {
        const std::string mp3 = test::ReadFileBytes(test::MakeMp3(files / "one.mp3", 2.0));
        fs::remove(files / "one.mp3");
        while (audio.size() < (std::size_t{4} << 20)) audio += mp3;
    }
    test::WriteFileBytes(files / "a.mp3", audio);
    test::WriteFileBytes(files / "b.mp3", audio);
    winMain* opened = test::OpenWindowListing({files / "a.mp3", files / "b.mp3"});
    ASSERT_NE(opened, nullptr);
    winMain& window = *opened;

    // Each chunk of the writer's copy takes a second; the signal comes with the first.
    bool copying = false;
    test::WriteSeam seam([&](const fs::path& path) {
        if (path.filename().string().find(".tagwrite-") == std::string::npos) return;
        if (!copying) {
            copying = true;
            std::raise(SIGTERM);
            while (!Globals::m_bQuitting) Application::SleepCurrentThread(10);
        }
        Application::SleepCurrentThread(1000);
    });
    answer = [&](QDialog& dialog) {
        if (test::SaveInto(dialog, files / "joined.mp3")) return true;
        if (auto* sheet = dynamic_cast<winMP3Info*>(&dialog)) {
            sheet->btnOK()->click();
            return true;
        }
        return false;
    };
    test::Paint(window);
    test::Press(window.Toolbar11()->tbStitch);
    ASSERT_TRUE(test::WaitUntil([&] { return copying && !quits.empty(); }, 60000));
    answer = nullptr;
    // As the program does once its event loop has ended.
    Startup::Finalise();

    EXPECT_EQ(winMain::Existing(), nullptr);
    EXPECT_EQ(test::SortedNames(files.Path()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, StopSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
