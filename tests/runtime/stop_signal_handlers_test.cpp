// The stop signals and SIGXFSZ while caught and after: one that was ignored stays ignored, the
// others reach the handler (SIGXFSZ one that does nothing), a program started meanwhile sees
// SIGXFSZ at its default, and releasing gives back the actions found.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstring>
#include <ostream>

#include "runtime/stop_signal_handlers.h"
#include "tests/support/test_support.h"

namespace {

using Action = void (*)(int);

volatile std::sig_atomic_t handled = 0;

void Handle(int signal) { handled = signal; }

Action ActionOf(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

constexpr std::array<int, 4> kSignals{SIGTERM, SIGINT, SIGHUP, SIGXFSZ};

// Each of the signals at its default action, then the test's own; what was there before, back
// afterwards.
class StopSignalHandlers : public ::testing::Test {
protected:
    StopSignalHandlers() { handled = 0; }
    ~StopSignalHandlers() override { ReleaseStopSignals(); }

private:
    test::SignalActions atDefault_{kSignals, SIG_DFL};
};

struct Case {
    int signal;
    Action found;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << sigabbrev_np(c.signal) << (c.found == SIG_IGN ? " ignored" : " at its default");
}

struct StopSignalHandlersFinding : StopSignalHandlers, ::testing::WithParamInterface<Case> {};

TEST_P(StopSignalHandlersFinding, KeepAnIgnoredSignalIgnoredAndGiveBackWhatTheyFound) {
    const auto [signal, found] = GetParam();
    const bool ignored = found == SIG_IGN;
    std::signal(signal, found);

    CatchStopSignals(Handle);
    if (ignored) EXPECT_EQ(ActionOf(signal), SIG_IGN);
    else if (signal == SIGXFSZ) EXPECT_TRUE(ActionOf(signal) != SIG_DFL && ActionOf(signal) != SIG_IGN);
    else EXPECT_EQ(ActionOf(signal), Handle);
    // Caught or not, the process goes on; only a caught stop signal reaches the handler.
    std::raise(signal);
    EXPECT_EQ(static_cast<int>(handled), !ignored && signal != SIGXFSZ ? signal : 0);
    // A program started now: a caught signal is back at its default, an ignored one stays ignored.
    EXPECT_EQ(test::IgnoredByAChild(signal), ignored);

    ReleaseStopSignals();
    EXPECT_EQ(ActionOf(signal), found);
}

INSTANTIATE_TEST_SUITE_P(
    DefaultOrIgnored, StopSignalHandlersFinding,
    ::testing::Values(Case{SIGTERM, SIG_DFL}, Case{SIGTERM, SIG_IGN}, Case{SIGINT, SIG_DFL}, Case{SIGINT, SIG_IGN},
                      Case{SIGHUP, SIG_DFL}, Case{SIGHUP, SIG_IGN}, Case{SIGXFSZ, SIG_DFL}, Case{SIGXFSZ, SIG_IGN}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(sigabbrev_np(info.param.signal)) + (info.param.found == SIG_IGN ? "Ignored" : "Default");
    });

TEST_F(StopSignalHandlers, ReleasingWhatIsNotCaughtChangesNothing) {
    // The self-pipe's Install releases first, before anything is caught.
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, Handle);
    ReleaseStopSignals();
    EXPECT_EQ(ActionOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(ActionOf(SIGTERM), Handle);
    EXPECT_EQ(ActionOf(SIGINT), SIG_DFL);
}

TEST_F(StopSignalHandlers, CaughtTwiceGiveBackWhatTheFirstFound) {
    std::signal(SIGHUP, SIG_IGN);
    CatchStopSignals(Handle);
    CatchStopSignals(Handle);
    EXPECT_EQ(ActionOf(SIGHUP), SIG_IGN);
    ReleaseStopSignals();
    for (const int signal : kSignals) {
        SCOPED_TRACE(sigabbrev_np(signal));
        EXPECT_EQ(ActionOf(signal), signal == SIGHUP ? SIG_IGN : SIG_DFL);
    }
}

}  // namespace
