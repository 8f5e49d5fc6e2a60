// Helpers shared by the tests: temporary folders, file bytes, commands, signal actions and
// generated audio.
#pragma once

#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "tests/support/shell_quote.h"

namespace test {

// A fresh folder under the system's temporary folder, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// While it lives, each signal of which has action (SIG_DFL, SIG_IGN or a handler); then again what it
// had before.
class SignalActions {
public:
    SignalActions(std::span<const int> which, void (*action)(int));
    ~SignalActions();
    SignalActions(const SignalActions&) = delete;
    SignalActions& operator=(const SignalActions&) = delete;

private:
    std::vector<int> signals_;
    std::vector<struct sigaction> before_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// Bytes from a list of byte values: Bytes({0x49, 0x44, 0x33}).
std::string Bytes(std::initializer_list<int> values);
// Upper-case hex of bytes, no separators.
std::string HexOf(const std::string& bytes);
// Runs a shell command; returns its exit status (-1 when it could not run).
int Run(const std::string& command);
// Runs a shell command and returns its standard output.
std::string Output(const std::string& command);
// Whether a program started now ignores signal.
bool IgnoredByAChild(int signal);
// The names in folder, sorted.
std::vector<std::string> SortedNames(const std::filesystem::path& folder);
// An MP3 of a sine tone made by ffmpeg (libmp3lame), CBR at the given bit rate; with infoFrame
// its first frame is the encoder's Info frame.
std::filesystem::path MakeMp3(const std::filesystem::path& path, double seconds = 1.0, int kbps = 128,
                              int sampleRate = 44100, int channels = 2, bool infoFrame = false);
// Debian's python3 (with python3-mutagen), not whatever python3 is first on PATH.
constexpr const char* kPython = "/usr/bin/python3";

}  // namespace test
