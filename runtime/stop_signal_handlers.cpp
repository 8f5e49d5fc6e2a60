// Installing and removing the stop signals' handler.
#include "runtime/stop_signal_handlers.h"

void CatchStopSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

void ReleaseStopSignals() {
    for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
}
