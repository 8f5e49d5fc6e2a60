// A join held mid-copy, for tests that act on it there: it goes on at SIGUSR1, and a stop signal
// stops it as at any other time.
#pragma once

namespace Hold {

// Catches SIGUSR1 (interrupted calls restart).
void Install();
// Waits until SIGUSR1 or a caught stop signal arrives.
void Wait();

}  // namespace Hold
