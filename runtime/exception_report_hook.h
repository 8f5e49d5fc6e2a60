// The one routine that reports a caught exception; the application installs its own at start-up.
#pragma once

#include <exception>
#include <string>

using ExceptionReportHook = void (*)(const std::exception& error, const std::string& location);

// Installs hook (nullptr restores the default, which writes the report to standard error); returns the previous one.
ExceptionReportHook SetExceptionReportHook(ExceptionReportHook hook);
// Hands a caught exception and its location text ("Class.Kind.Member") to the installed routine.
// Never throws: an exception from the routine itself is dropped.
void ReportException(const std::exception& error, const std::string& location);
// For catch (...): reports a RuntimeException standing in for a non-standard exception.
void ReportUnknownException(const std::string& location);
