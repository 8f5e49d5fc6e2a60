// Installing and removing the stop signals' handler.
#include "runtime/stop_signal_handlers.h"

#include <array>
#include <iterator>

namespace {

// The stop signals, then SIGXFSZ.
static_assert(std::size(kStopSignals) == 3);
constexpr std::array<int, 4> kCaughtSignals{kStopSignals[0], kStopSignals[1], kStopSignals[2], SIGXFSZ};

// The actions found by the first CatchStopSignals, until ReleaseStopSignals gives them back.
std::array<struct sigaction, kCaughtSignals.size()> before{};
bool caught = false;

// SIGXFSZ's: the write that passed the limit reports it.
void NoAction(int) {}

}  // namespace

void CatchStopSignals(void (*handler)(int)) {
    if (!caught) {
        for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) ::sigaction(kCaughtSignals[i], nullptr, &before[i]);
        caught = true;
    }
    for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
        if (before[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = kCaughtSignals[i] == SIGXFSZ ? NoAction : handler;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(kCaughtSignals[i], &action, nullptr);
    }
}

void ReleaseStopSignals() {
    if (!caught) return;
    for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) ::sigaction(kCaughtSignals[i], &before[i], nullptr);
    caught = false;
}
