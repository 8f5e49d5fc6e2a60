// The unhandled-exception handler.
#include "framework/unhandled_exception.h"

#include <cstdio>

namespace {
// The handler is kept in a function-local static, so it is built on first use and is ready
// whenever either function runs first.
std::function<void(std::exception_ptr)>& Handler() {
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}
}  // namespace

void SetUnhandledExceptionHandler(std::function<void(std::exception_ptr)> handler) { Handler() = std::move(handler); }

void HandleUnhandledException(std::exception_ptr exception) {
    // If the installed handler throws, that exception is swallowed and the default report on
    // stderr is printed instead, so nothing reaches Qt.
    if (Handler()) {
        try {
            Handler()(exception);
            return;
        } catch (...) {
        }
    }
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Unhandled exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception\n");
    }
}
