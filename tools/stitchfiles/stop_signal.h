// SIGTERM, SIGINT and SIGHUP stop a join as a normal stop: their handler only sets a flag that
// the join's stop test reads. One that the process was started with ignored (nohup) stays
// ignored.
#pragma once

namespace StopSignal {

// Installs the handlers (interrupted calls restart) and catches SIGXFSZ with a handler that does
// nothing, so that a write past the file-size limit fails as a write error (EFBIG) instead of
// killing the process.
void Install();
// The signal received, or 0.
int Received();
// Ends the process by the signal received, with its default action, so that the parent sees
// what ended it.
[[noreturn]] void EndByReceived();

}  // namespace StopSignal
