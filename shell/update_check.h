// SharedValidate.UpdateCheck: the once-a-day (or on request) check for a newer version.
#pragma once

#include "shell/update_texts.h"

namespace SharedValidate {

// How long the update-information request waits for the server's answer.
inline constexpr int kRequestTimeoutMs = 10000;
// The longest answer accepted.
inline constexpr long long kMaxAnswerBytes = 64 * 1024;
// Test seam: the request's wait in milliseconds (kRequestTimeoutMs unless a test shortens it).
extern int RequestTimeoutMs;

// GET <server>/korvane/version.json and parse it. Two empty texts when no server is set, no
// answer comes in time, the status is not 2xx or the answer is malformed.
UpdateInformation RequestUpdateInformation();

// True at start-up (runs only when a day has passed since the last due check), False on
// request (always runs, and also says when the version is current). Catches nothing: a missing
// application-support folder or a marker that cannot be made raises to the caller.
void UpdateCheck(bool automatic);

}  // namespace SharedValidate
