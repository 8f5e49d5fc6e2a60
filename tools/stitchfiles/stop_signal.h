// SIGTERM, SIGINT and SIGHUP stop a join as a normal stop: their handler only sets a flag that
// the join's stop test reads.
#pragma once

namespace StopSignal {

// Installs the handlers (interrupted calls restart) and ignores SIGXFSZ, so that a write past
// the file-size limit fails as a write error (EFBIG) instead of killing the process.
void Install();
// The signal received, or 0.
int Received();
// Waits until one of the three signals arrives.
void Wait();
// Ends the process by the signal received, with its default action, so that the parent sees
// what ended it.
[[noreturn]] void EndByReceived();

}  // namespace StopSignal
