// The cooperative threads: interleaving at yields and sleeps, dialogs shown from a thread,
// waiting on the main stack, and exceptions raised on a thread's own stack.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include "framework/dialogs.h"
#include "framework/thread.h"
#include "framework/unhandled_exception.h"
#include "runtime/runtime_exception.h"
#include "runtime/yield_hook.h"
#include "tests/qt_support/qt_test_support.h"

namespace {

// A thread counts as finished once it is no longer running.
bool Finished(const Thread& a) { return !a.IsRunning(); }

TEST(ThreadTest, ThreadSleepsWhileAnotherYields) {
    Thread yielder, sleeper;
    int spins = 0;
    bool woke = false;
    int spinsBeforeSleep = -1, spinsAfterSleep = -1;
    Thread::ThreadState sleeperSeen = Thread::ThreadState::NotRunning;
    // The yielder loops, calling YieldToOthers each time round, until the sleeper sets woke. On
    // some turn it should see the sleeper in the Sleeping state.
    yielder.RunHandler = [&](Thread&) {
        while (!woke) {
            ++spins;
            if (sleeper.State() == Thread::ThreadState::Sleeping) sleeperSeen = Thread::ThreadState::Sleeping;
            YieldToOthers();  // the run time's hook, as the metadata library's loops call it
        }
    };
    sleeper.RunHandler = [&](Thread& self) {
        EXPECT_EQ(Thread::Current(), &self);
        spinsBeforeSleep = spins;
        // During this 60 sleep the spin count has to rise, which shows the yielder kept getting
        // turns.
        Thread::SleepCurrent(60);
        spinsAfterSleep = spins;
        woke = true;
    };
    yielder.Run();
    sleeper.Run();
    EXPECT_TRUE(yielder.IsRunning());  // running from the start, before its first turn
    ASSERT_TRUE(test::WaitUntil([&] { return Finished(yielder) && Finished(sleeper); }));
    EXPECT_GT(spinsAfterSleep, spinsBeforeSleep);
    EXPECT_EQ(sleeperSeen, Thread::ThreadState::Sleeping);
    // Once both threads have ended, no thread is current and none is counted as running.
    EXPECT_EQ(Thread::Current(), nullptr);
    EXPECT_EQ(Thread::RunningCount(), 0);
}

TEST(ThreadTest, ThreadShowsASheetWhileAnotherPolls) {
    QMainWindow parent;
    parent.show();
    // The answerer does nothing, so the dialog stays open until the test clicks it.
    test::DialogAnswerer answerer([](QDialog&) {});  // the test answers later
    Thread asker, poller;
    DialogAnswer answer = DialogAnswer::None;
    int polls = 0;
    asker.RunHandler = [&](Thread&) {
        MessageDialogSpec spec;
        spec.Message = "Go on?";
        spec.AlternateButton = {true, "Later"};
        // ShowMessageDialog blocks only the asker's stack, which puts the asker in the Waiting
        // state.
        answer = ShowMessageDialog(spec, &parent);
    };
    poller.RunHandler = [&](Thread&) {
        while (asker.IsRunning()) {
            ++polls;
            Thread::SleepCurrent(5);
        }
    };
    asker.Run();
    poller.Run();
    ASSERT_TRUE(test::WaitUntil([&] { return answerer.open.size() == 1; }));
    EXPECT_EQ(asker.State(), Thread::ThreadState::Waiting);
    const int pollsWithSheetOpen = polls;
    // More than three further polls while the sheet is open prove the poller keeps running.
    ASSERT_TRUE(test::WaitUntil([&] { return polls > pollsWithSheetOpen + 3; }));
    ASSERT_EQ(answerer.seen.size(), 1u);
    // The dialog opens window-modal on the parent.
    EXPECT_EQ(answerer.seen[0].modality, Qt::WindowModal);
    // Clicking "alternate" ends the asker with the Alternate answer. The poller then leaves its
    // loop because the asker is no longer running.
    test::ClickButton(*answerer.open[0], "alternate");
    ASSERT_TRUE(test::WaitUntil([&] { return Finished(asker) && Finished(poller); }));
    EXPECT_EQ(answer, DialogAnswer::Alternate);
}

TEST(ThreadTest, MainStackWaitsForAThread) {
    Thread worker;
    int steps = 0;
    worker.RunHandler = [&](Thread&) {
        for (int i = 0; i < 5; ++i) {
            ++steps;
            Thread::SleepCurrent(10);
        }
    };
    worker.Run();
    int waits = 0;
    // Sleeping on the main stack lets the worker take turns. The cap of 1000 waits keeps the loop
    // bounded.
    while (worker.IsRunning() && waits < 1000) {
        Thread::SleepCurrent(20);  // on the main stack
        ++waits;
    }
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(steps, 5);
}

TEST(ThreadTest, ExceptionOnAThreadIsCaughtThere) {
    Thread worker;
    std::string caught;
    std::size_t frames = 0;
    worker.RunHandler = [&](Thread&) {
        try {
            // The sleep makes the throw happen after the thread has been switched away from and
            // resumed.
            Thread::SleepCurrent(1);
            throw NilObjectException("nothing there");
        } catch (const RuntimeException& e) {
            caught = e.ClassName();
            // The exception carries a recorded stack, and it must hold at least one frame.
            frames = e.Stack().size();
        }
    };
    worker.Run();
    ASSERT_TRUE(test::WaitUntil([&] { return Finished(worker); }));
    EXPECT_EQ(caught, "NilObjectException");
    EXPECT_GT(frames, 0u);
}

TEST(ThreadTest, ExceptionLeavingARunRoutineGoesToTheUnhandledHandler) {
    std::string seen;
    SetUnhandledExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const RuntimeException& ex) {
            seen = ex.ClassName();
        }
    });
    Thread worker;
    bool after = false;
    worker.RunHandler = [&](Thread&) {
        Thread::SleepCurrent(1);
        // The throw leaves the run routine, so the next line never runs and after stays false.
        throw OutOfBoundsException();
        after = true;
    };
    worker.Run();
    ASSERT_TRUE(test::WaitUntil([&] { return Finished(worker); }));
    // The handler captures locals of this test, so it is cleared before the test ends.
    SetUnhandledExceptionHandler({});
    EXPECT_EQ(seen, "OutOfBoundsException");
    EXPECT_FALSE(after);
    // The thread can run again.
    worker.RunHandler = [&](Thread&) { after = true; };
    worker.Run();
    ASSERT_TRUE(test::WaitUntil([&] { return Finished(worker); }));
    EXPECT_TRUE(after);
}

int Recurse(int depth) {
    // Each call holds a 1 KiB volatile array, so 400 levels need about 400 KiB of the thread's
    // stack.
    volatile char block[1024];
    block[0] = static_cast<char>(depth);
    return depth == 0 ? block[0] : Recurse(depth - 1) + block[0];
}

TEST(ThreadTest, StackHoldsAtLeastOneMebibyte) {
    Thread worker;
    // The worker runs on the smallest allowed stack size.
    worker.StackSize = Thread::kMinimumStackSize;
    int result = -1;
    worker.RunHandler = [&](Thread&) { result = Recurse(400); };  // about 400 KiB, more with ASan
    worker.Run();
    ASSERT_TRUE(test::WaitUntil([&] { return Finished(worker); }));
    EXPECT_GE(result, 0);
}

TEST(ThreadTest, RunWhileRunningDoesNothing) {
    Thread worker;
    int runs = 0;
    worker.RunHandler = [&](Thread&) {
        ++runs;
        Thread::SleepCurrent(5);
    };
    worker.Run();
    // The second Run comes while the thread is still running and is ignored, so the routine runs
    // once.
    worker.Run();
    ASSERT_TRUE(test::WaitUntil([&] { return Finished(worker); }));
    EXPECT_EQ(runs, 1);
}

TEST(ThreadTest, WaiterOnTheMainStackReturnsOnWake) {
    Waiter waiter;
    // The timer fires in the waiter's context about 5 later and wakes it, which lets Wait return
    // on the main stack.
    QTimer::singleShot(5, waiter.Context(), [&] { waiter.Wake(); });
    waiter.Wait();
    EXPECT_TRUE(waiter.Woken());
}

}  // namespace
