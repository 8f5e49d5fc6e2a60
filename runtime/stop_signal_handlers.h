// How a run is asked to stop from outside: SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C).
#pragma once

#include <csignal>

inline constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Gives each stop signal handler (interrupted calls restart), except one found ignored (the
// process started by nohup, or from a session that ignores it), which stays ignored. SIGXFSZ,
// unless found ignored, is caught by a handler that does nothing: a write past the file-size
// limit fails as a write error (EFBIG) instead of ending the process, and the programs started
// from here get it at its default action, as an exec resets caught signals but keeps ignored ones.
void CatchStopSignals(void (*handler)(int));
// Gives the stop signals and SIGXFSZ the actions they had before CatchStopSignals; does nothing
// when they are not caught.
void ReleaseStopSignals();
