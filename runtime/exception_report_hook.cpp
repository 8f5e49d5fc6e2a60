// The process-wide exception report hook.
#include "runtime/exception_report_hook.h"

#include <cstdio>

#include "runtime/runtime_exception.h"

namespace {

void ReportToStandardError(const std::exception& error, const std::string& location) {
    std::fprintf(stderr, "Exception in %s: %s\n", location.c_str(), error.what());
}

// The hook is read again on each report. A nullptr selects ReportToStandardError.
ExceptionReportHook currentHook = nullptr;

}  // namespace

ExceptionReportHook SetExceptionReportHook(ExceptionReportHook hook) {
    ExceptionReportHook previous = currentHook;
    currentHook = hook;
    return previous;
}

void ReportException(const std::exception& error, const std::string& location) {
    // Anything the routine throws is swallowed here.
    try {
        (currentHook != nullptr ? currentHook : ReportToStandardError)(error, location);
    } catch (...) {
    }
}

void ReportUnknownException(const std::string& location) {
    try {
        // The outer try also catches a failure to build the RuntimeException or its message, which
        // happens before ReportException is entered.
        ReportException(RuntimeException("unknown exception"), location);
    } catch (...) {
    }
}
