// Where exceptions go that leave an event handler unhandled (Qt must not see them).
#pragma once

#include <exception>
#include <functional>

// Installs the handler (empty restores the default, which prints the exception to stderr).
void SetUnhandledExceptionHandler(std::function<void(std::exception_ptr)> handler);
void HandleUnhandledException(std::exception_ptr exception);
