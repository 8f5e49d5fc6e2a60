// The process-wide yield hook.
#include "runtime/yield_hook.h"

namespace {
// Starts as nullptr, so YieldToOthers does nothing until SetYieldHook installs a hook.
YieldHook currentHook = nullptr;
}

YieldHook SetYieldHook(YieldHook hook) {
    YieldHook previous = currentHook;
    currentHook = hook;
    return previous;
}

void YieldToOthers() {
    if (currentHook != nullptr) currentHook();
}
