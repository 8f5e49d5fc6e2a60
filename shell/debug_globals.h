// DebugGlobals: the one exception-reporting routine, its stack demangling and the crash-log post.
#pragma once

#include <exception>
#include <string>
#include <vector>

class RuntimeException;

namespace DebugGlobals {
// Reports a caught exception with the catching code's location text ("winMain.Events.Open"):
// posts the report and appends it to the message log. Never throws; if reporting fails the
// program quits with exit code 0.
void ExceptionReport(const RuntimeException& exception, const std::string& location);
// For catch (...): the run time's exceptions as above; std::bad_alloc as an OutOfMemoryException;
// anything else under the unknown-exception headline, with the stack where it was caught.
void ExceptionReport(std::exception_ptr exception, const std::string& location);
// Makes ExceptionReport the run time's exception-report hook (ReportException), so code below
// the shell reports through it too.
void InstallReportHook();
// The exception's frames, each demangled where the demangler accepts the whole frame text.
std::vector<std::string> GetErrorStack(const RuntimeException& exception);
// The demangled symbol, or "" when it does not demangle.
std::string CPPDemangle(const std::string& symbol);
// Posts message as the crash report (when a server is set) and appends it to the message log;
// an exception while posting passes on after the append.
void LogMessage(const std::string& message);

// The report text: headline, "Stack:", frames, separated by line ends.
std::string ReportText(const std::string& headline, const std::vector<std::string>& frames);
// The version text of the crash report: "1.0.0.0(Final)".
std::string VersionText(int major, int minor, int bug, int nonRelease, int stageCode);
}  // namespace DebugGlobals
