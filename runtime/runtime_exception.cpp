// Stack capture for the run time's exceptions (glibc backtrace + dladdr).
#include "runtime/runtime_exception.h"

#include <cstdio>
#include <dlfcn.h>
#include <execinfo.h>

RuntimeException::RuntimeException(std::string message)
    : message_(std::move(message)), stack_(CaptureCallStack(1)) {}

RuntimeException::~RuntimeException() = default;

std::vector<std::string> CaptureCallStack(int skipFrames) {
    constexpr int kMaxFrames = 128;
    void* addresses[kMaxFrames];
    const int count = backtrace(addresses, kMaxFrames);
    std::vector<std::string> frames;
    // Frame 0 is this function itself.
    for (int i = 1 + skipFrames; i < count; ++i) {
        Dl_info info{};
        if (dladdr(addresses[i], &info) != 0 && info.dli_sname != nullptr) {
            frames.emplace_back(info.dli_sname);
            continue;
        }
        char text[512];
        const auto address = reinterpret_cast<std::uintptr_t>(addresses[i]);
        if (info.dli_fname != nullptr) {
            const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
            std::snprintf(text, sizeof text, "%s+0x%lx", info.dli_fname,
                          static_cast<unsigned long>(address - base));
        } else {
            std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(address));
        }
        frames.emplace_back(text);
    }
    return frames;
}
