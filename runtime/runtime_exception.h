// The run time's exception classes; each captures the call stack where it is raised.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

class RuntimeException : public std::exception {
public:
    explicit RuntimeException(std::string message = {});
    ~RuntimeException() override;

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }
    // One text per frame, innermost first: the mangled symbol name where the
    // frame's function has one, else "module+0xoffset".
    const std::vector<std::string>& Stack() const { return stack_; }
    // The class name, e.g. "NilObjectException".
    virtual const char* ClassName() const { return "RuntimeException"; }

private:
    std::string message_;
    std::vector<std::string> stack_;
};

// Frames of the calling thread's stack, innermost first, in the form of RuntimeException::Stack.
std::vector<std::string> CaptureCallStack(int skipFrames = 0);

#define KORVANE_DECLARE_EXCEPTION(Name)                                          \
    class Name : public RuntimeException {                                       \
    public:                                                                      \
        explicit Name(std::string message = {}) : RuntimeException(std::move(message)) {} \
        const char* ClassName() const override { return #Name; }                 \
    };

KORVANE_DECLARE_EXCEPTION(TypeMismatchException)
KORVANE_DECLARE_EXCEPTION(NilObjectException)
KORVANE_DECLARE_EXCEPTION(IllegalCastException)
KORVANE_DECLARE_EXCEPTION(OutOfBoundsException)
KORVANE_DECLARE_EXCEPTION(StackOverflowException)
KORVANE_DECLARE_EXCEPTION(OutOfMemoryException)
KORVANE_DECLARE_EXCEPTION(InvalidParentException)
KORVANE_DECLARE_EXCEPTION(KeyNotFoundException)
KORVANE_DECLARE_EXCEPTION(NoOpenTransportException)
KORVANE_DECLARE_EXCEPTION(UnsupportedFormatException)
KORVANE_DECLARE_EXCEPTION(EndException)
#undef KORVANE_DECLARE_EXCEPTION

// Not among the classes the exception report names: a failed read or write of a file.
class IOException : public RuntimeException {
public:
    explicit IOException(std::string message = {}) : RuntimeException(std::move(message)) {}
    // A system call's failure on path: the message is action, the path and the system's reason
    // ("writing /a/b.mp3 failed: No space left on device"); errorNumber is the call's errno.
    IOException(const std::string& action, std::filesystem::path path, int errorNumber);
    const char* ClassName() const override { return "IOException"; }

    // The file the failure concerns, and the system's errno; empty and 0 when not given.
    const std::filesystem::path& Path() const { return path_; }
    int ErrorNumber() const { return errorNumber_; }

private:
    std::filesystem::path path_;
    int errorNumber_ = 0;
};
