// Timer: single mode fires once and turns off; Reset does not arm a timer that is off.
#include <gtest/gtest.h>

#include "framework/timer.h"
#include "framework/unhandled_exception.h"
#include "runtime/runtime_exception.h"
#include "tests/qt_support/qt_test_support.h"

namespace {

TEST(TimerTest, SingleModeFiresOnceThenIsOff) {
    Timer timer;
    int fired = 0;
    int modeDuringAction = -1;
    timer.Action = [&] {
        ++fired;
        modeDuringAction = timer.Mode();
    };
    timer.SetPeriod(5);
    const int armedBefore = Timer::ArmedCount();
    timer.SetMode(Timer::ModeSingle);
    // Switching to single mode arms the timer, which raises the shared armed count by one.
    EXPECT_EQ(Timer::ArmedCount(), armedBefore + 1);
    ASSERT_TRUE(test::WaitUntil([&] { return fired == 1; }));
    // The predicate is never true, so this just waits out its limit of 30, giving a second firing
    // time to happen.
    test::WaitUntil([] { return false; }, 30);
    EXPECT_EQ(fired, 1);
    // The mode is already Off while Action runs, and the armed count is back to its starting
    // value.
    EXPECT_EQ(modeDuringAction, Timer::ModeOff);
    EXPECT_EQ(timer.Mode(), Timer::ModeOff);
    EXPECT_EQ(Timer::ArmedCount(), armedBefore);
}

TEST(TimerTest, ResetLeavesAnOffTimerOff) {
    Timer timer;
    int fired = 0;
    timer.Action = [&] { ++fired; };
    timer.SetPeriod(5);
    timer.SetMode(Timer::ModeSingle);
    timer.SetMode(Timer::ModeOff);
    // Reset on a timer that is off does not arm it, so nothing fires.
    timer.Reset();
    EXPECT_EQ(timer.Mode(), Timer::ModeOff);
    test::WaitUntil([] { return false; }, 30);
    EXPECT_EQ(fired, 0);
}

TEST(TimerTest, ResetKeepsAnArmedTimerArmed) {
    Timer timer;
    int fired = 0;
    timer.Action = [&] { ++fired; };
    timer.SetPeriod(10);
    timer.SetMode(Timer::ModeSingle);
    // Reset on an armed single-mode timer keeps it in single mode, and it still fires.
    timer.Reset();
    EXPECT_EQ(timer.Mode(), Timer::ModeSingle);
    ASSERT_TRUE(test::WaitUntil([&] { return fired == 1; }));
}

TEST(TimerTest, ExceptionInActionGoesToTheUnhandledHandler) {
    bool seen = false;
    SetUnhandledExceptionHandler([&](std::exception_ptr) { seen = true; });
    Timer timer;
    // The exception thrown by Action goes to the unhandled-exception handler.
    timer.Action = [] { throw NilObjectException(); };
    timer.SetPeriod(1);
    timer.SetMode(Timer::ModeSingle);
    EXPECT_TRUE(test::WaitUntil([&] { return seen; }));
    SetUnhandledExceptionHandler({});
}

}  // namespace
