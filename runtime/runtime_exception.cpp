// Stack capture for the run time's exceptions (glibc backtrace, frames named by symbol).
#include "runtime/runtime_exception.h"

#include <cstring>
#include <execinfo.h>

#include "runtime/stack_frame_name.h"

// CaptureCallStack(1) also leaves out this constructor's own frame, so the stack begins at the
// code that built the exception.
RuntimeException::RuntimeException(std::string message)
    : message_(std::move(message)), stack_(CaptureCallStack(1)) {}

RuntimeException::~RuntimeException() = default;

// With errorNumber 0 no reason is added: ("reading", "/x", 0) gives "reading /x failed".
IOException::IOException(const std::string& action, std::filesystem::path path, int errorNumber)
    : RuntimeException(action + " " + path.string() + " failed" +
                       (errorNumber != 0 ? std::string(": ") + std::strerror(errorNumber) : std::string())),
      path_(std::move(path)),
      errorNumber_(errorNumber) {}

std::vector<std::string> CaptureCallStack(int skipFrames) {
    constexpr int kMaxFrames = 128;
    void* addresses[kMaxFrames];
    // backtrace fills at most kMaxFrames entries, so a deeper stack loses its outermost frames.
    const int count = backtrace(addresses, kMaxFrames);
    std::vector<std::string> frames;
    // Frame 0 is this function itself.
    for (int i = 1 + skipFrames; i < count; ++i) frames.push_back(StackFrameName(addresses[i]));
    return frames;
}
