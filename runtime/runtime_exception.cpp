// Stack capture for the run time's exceptions (glibc backtrace, frames named by symbol).
#include "runtime/runtime_exception.h"

#include <execinfo.h>

#include "runtime/stack_frame_name.h"

RuntimeException::RuntimeException(std::string message)
    : message_(std::move(message)), stack_(CaptureCallStack(1)) {}

RuntimeException::~RuntimeException() = default;

std::vector<std::string> CaptureCallStack(int skipFrames) {
    constexpr int kMaxFrames = 128;
    void* addresses[kMaxFrames];
    const int count = backtrace(addresses, kMaxFrames);
    std::vector<std::string> frames;
    // Frame 0 is this function itself.
    for (int i = 1 + skipFrames; i < count; ++i) frames.push_back(StackFrameName(addresses[i]));
    return frames;
}
