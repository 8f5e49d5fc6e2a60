// The held join's resume flag.
#include "tools/stitchfiles/hold.h"

#include <csignal>

#include "runtime/stop_signal_handlers.h"
#include "tools/stitchfiles/stop_signal.h"

namespace Hold {

namespace {

volatile std::sig_atomic_t resumed = 0;

void Handle(int) { resumed = 1; }

}  // namespace

void Install() {
    struct sigaction action {};
    action.sa_handler = Handle;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
}

void Wait() {
    sigset_t awaited, before;
    sigemptyset(&awaited);
    sigaddset(&awaited, SIGUSR1);
    for (const int signal : kStopSignals) sigaddset(&awaited, signal);
    // Blocked between the test and the wait, so that a signal cannot slip in unseen.
    sigprocmask(SIG_BLOCK, &awaited, &before);
    while (resumed == 0 && StopSignal::Received() == 0) sigsuspend(&before);
    resumed = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace Hold
