// SIGTERM, SIGINT and SIGHUP (a desktop session's logout, kill) handed over to the GUI thread:
// the handler only writes to a pipe, which the event loop watches.
#pragma once

#include <functional>

namespace StopSignals {

// Installs the handlers; onStop runs on the GUI thread, from the event loop, for each signal
// received. SIGXFSZ is ignored, so that a write past the file-size limit fails as a write error.
void Install(std::function<void()> onStop);
// Gives the signals back their default actions and closes the pipe.
void Remove();

}  // namespace StopSignals
