// The stop signals' flag.
#include "tools/stitchfiles/stop_signal.h"

#include <csignal>
#include <cstdlib>

#include "runtime/stop_signal_handlers.h"

namespace StopSignal {

namespace {

volatile std::sig_atomic_t received = 0;

// Keeps the signal number itself, not just 1, for EndByReceived.
void Handle(int signal) { received = signal; }

}  // namespace

void Install() { CatchStopSignals(Handle); }

int Received() { return received; }

void EndByReceived() {
    const int signal = received;
    // With the default action back, the raise ends the process instead of running Handle again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace StopSignal
