// Exception reports, demangling and the crash-log post.
#include "shell/debug_globals.h"

#include <cstdlib>
#include <cxxabi.h>
#include <new>

#include "framework/application.h"
#include "framework/http_client.h"
#include "runtime/exception_report_hook.h"
#include "runtime/runtime_exception.h"
#include "runtime/yield_hook.h"
#include "shell/win_debug.h"

namespace {

// All report line ends are this single LF, both in the headline joint and between frames.
constexpr const char* kLineEnd = "\n";

// The first matching row wins; subclasses match their base's row.
std::string Headline(const RuntimeException& e, const std::string& location) {
    const char* text = nullptr;
    if (dynamic_cast<const TypeMismatchException*>(&e)) text = "A TypeMismatchExcption was raised in ";
    else if (dynamic_cast<const NilObjectException*>(&e)) text = "A NilObjectException was raised in ";
    else if (dynamic_cast<const IllegalCastException*>(&e)) text = "An IllegaCastException was raised in ";
    else if (dynamic_cast<const OutOfBoundsException*>(&e)) text = "An OutOfBoundsException was raised in ";
    else if (dynamic_cast<const StackOverflowException*>(&e)) text = "A StackOverflowException was raised in ";
    else if (dynamic_cast<const OutOfMemoryException*>(&e)) text = "An OutOfMemoryException was raised in ";
    else if (dynamic_cast<const InvalidParentException*>(&e)) text = "An InvalidParentException was raised in ";
    else if (dynamic_cast<const KeyNotFoundException*>(&e)) text = "A KeyNotFoundException was raised in ";
    else if (dynamic_cast<const NoOpenTransportException*>(&e)) text = "A NoOpenTransportException was raised in ";
    else if (dynamic_cast<const UnsupportedFormatException*>(&e)) text = "A UnsupportedFormatException was raised in ";
    else if (dynamic_cast<const EndException*>(&e)) return {};
    else text = "An unknown exception was raised in ";
    // Adding the std::string to the const char* builds the result, e.g. "A KeyNotFoundException
    // was raised in " + "winMain.Events.Open".
    return text + location;
}

// Any exception from building the headline, walking the stack or logging, including a post failure
// that LogMessage rethrows, ends the program through Application::Quit(0) instead of leaving the
// report routine.
void Report(const RuntimeException& exception, const std::string& location) {
    try {
        const std::string headline = Headline(exception, location);
        const std::vector<std::string> frames = DebugGlobals::GetErrorStack(exception);
        DebugGlobals::LogMessage(DebugGlobals::ReportText(headline, frames));
    } catch (...) {
        Application::Quit(0);
    }
}

// Stands for an exception that is not the run time's: its stack is the one at the catch.
class ForeignException : public RuntimeException {
public:
    explicit ForeignException(std::string message) : RuntimeException(std::move(message)) {}
    const char* ClassName() const override { return "ForeignException"; }
};

}  // namespace

namespace DebugGlobals {

void ExceptionReport(const RuntimeException& exception, const std::string& location) { Report(exception, location); }

void ExceptionReport(std::exception_ptr exception, const std::string& location) {
    // The outer try covers building the substitute exceptions, such as copying what() into a
    // ForeignException, which happens before Report's own guard is entered.
    try {
        try {
            std::rethrow_exception(exception);
        } catch (const RuntimeException& e) {
            Report(e, location);
        } catch (const std::bad_alloc& e) {
            // std::bad_alloc is not a RuntimeException, so it is wrapped to get the
            // OutOfMemoryException headline, with its what() as the message.
            Report(OutOfMemoryException(e.what()), location);
        } catch (const std::exception& e) {
            Report(ForeignException(e.what()), location);
        } catch (...) {
            // A thrown value that is not a std::exception has no text, so the message is empty;
            // ForeignException matches none of Headline's listed classes and gets the
            // unknown-exception headline.
            Report(ForeignException({}), location);
        }
    } catch (...) {
        Application::Quit(0);
    }
}

void InstallReportHook() {
    // The hook receives a std::exception reference, so it sorts with dynamic_cast in the same
    // order as the catch clauses of ExceptionReport.
    SetExceptionReportHook([](const std::exception& error, const std::string& location) {
        if (const auto* runtime = dynamic_cast<const RuntimeException*>(&error)) {
            Report(*runtime, location);
        } else if (const auto* noMemory = dynamic_cast<const std::bad_alloc*>(&error)) {
            Report(OutOfMemoryException(noMemory->what()), location);
        } else {
            Report(ForeignException(error.what()), location);
        }
    });
}

std::vector<std::string> GetErrorStack(const RuntimeException& exception) {
    std::vector<std::string> frames;
    for (const std::string& frame : exception.Stack()) {
        std::string demangled = CPPDemangle(frame);
        // A frame the demangler rejects is kept as captured, so each frame gives exactly one line.
        frames.push_back(demangled.empty() ? frame : std::move(demangled));
        // Runs once per frame, so a long stack lets other cooperative threads run between
        // demangles.
        YieldToOthers();
    }
    return frames;
}

std::string CPPDemangle(const std::string& symbol) {
    int status = 0;
    // With a null buffer and length, __cxa_demangle allocates the result with malloc; any status
    // other than 0 means the symbol did not demangle.
    char* result = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    if (status != 0 || result == nullptr) return {};
    std::string text(result);
    // The text is copied into the std::string first, then the malloc'd buffer is released with
    // free.
    std::free(result);
    return text;
}

std::string ReportText(const std::string& headline, const std::vector<std::string>& frames) {
    std::string report = headline + kLineEnd + "Stack:" + kLineEnd;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Line ends go between frames, not after the last: headline "H" with frames {"a", "b"}
        // gives "H\nStack:\na\nb", and no frames give "H\nStack:\n".
        if (i > 0) report += kLineEnd;
        report += frames[i];
    }
    return report;
}

std::string VersionText(int major, int minor, int bug, int nonRelease, int stageCode) {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(bug) + "." +
                       std::to_string(nonRelease);
    switch (stageCode) {
        case 0: text += "(Development)"; break;
        case 1: text += "(Alpha)"; break;
        case 2: text += "(Beta)"; break;
        case 3: text += "(Final)"; break;
        default: break;
    }
    return text;
}

void LogMessage(const std::string& message) {
    const std::string app = Application::ExecutableFile().filename().string();
    // The failure is held so the message still reaches the log window before it is passed on to
    // the caller.
    std::exception_ptr failure;
    try {
        const std::string version =
            VersionText(Application::MajorVersion(), Application::MinorVersion(), Application::BugVersion(),
                        Application::NonReleaseVersion(), Application::StageCode());
        HTTPSocket socket;
        socket.SetFormData({{"app", QString::fromStdString(app)},
                            {"version", QString::fromStdString(version)},
                            {"stack", QString::fromStdString(message)}});
        // With no server set nothing is sent anywhere.
        if (auto url = ServerSetting::PageUrl("/clientcrashlog.php")) socket.Post(*url);
    } catch (...) {
        failure = std::current_exception();
    }
    // Appended whether the post succeeded, failed or was skipped for lack of a server.
    winDebug::Instance()->Append(QString::fromStdString(message));
    if (failure) std::rethrow_exception(failure);
}

}  // namespace DebugGlobals
