// How a run is asked to stop from outside: SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C).
#pragma once

#include <csignal>

inline constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Gives each stop signal handler (interrupted calls restart) and ignores SIGXFSZ, so that a write
// past the file-size limit fails as a write error (EFBIG) instead of ending the process.
void CatchStopSignals(void (*handler)(int));
// Gives the stop signals and SIGXFSZ their default actions again.
void ReleaseStopSignals();
