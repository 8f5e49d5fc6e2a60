// SIGTERM, SIGINT and SIGHUP (a desktop session's logout, kill) handed over to the GUI thread:
// the handler only writes to a pipe, which the event loop watches.
#pragma once

#include <functional>

namespace StopSignals {

// Installs the handlers; onStop runs on the GUI thread, from the event loop, for each signal
// received. A stop signal that the program was started with ignored (nohup) stays ignored.
// SIGXFSZ is caught and does nothing, so that a write past the file-size limit fails as a write
// error while the programs started from here get it at its default action.
void Install(std::function<void()> onStop);
// Gives the signals back the actions they had before Install and closes the pipe.
void Remove();

}  // namespace StopSignals
