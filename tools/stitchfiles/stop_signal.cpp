// The stop signals' flag.
#include "tools/stitchfiles/stop_signal.h"

#include <csignal>
#include <cstdlib>

namespace StopSignal {

namespace {

volatile std::sig_atomic_t received = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void Handle(int signal) { received = signal; }

}  // namespace

void Install() {
    struct sigaction action {};
    action.sa_handler = Handle;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

int Received() { return received; }

void Wait() {
    sigset_t stops, before;
    sigemptyset(&stops);
    for (const int signal : kSignals) sigaddset(&stops, signal);
    // Blocked between the test and the wait, so that a signal cannot slip in unseen.
    sigprocmask(SIG_BLOCK, &stops, &before);
    while (received == 0) sigsuspend(&before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void EndByReceived() {
    const int signal = received;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace StopSignal
