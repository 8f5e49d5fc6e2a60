// Test helpers.
#include "tests/support/test_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed and then holds
    // the created folder's name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // stays.
    std::filesystem::remove_all(path_, ec);
}

SignalActions::SignalActions(std::span<const int> which, void (*action)(int))
    : signals_(which.begin(), which.end()), before_(which.size()) {
    struct sigaction set {};
    set.sa_handler = action;
    // No further signals are blocked while the handler runs, and sa_flags stays zero from the
    // value initialisation.
    sigemptyset(&set.sa_mask);
    for (std::size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &set, &before_[i]);
}

SignalActions::~SignalActions() {
    // Puts back each saved action, undoing what the constructor set.
    for (std::size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &before_[i], nullptr);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // Binary mode and rdbuf copy the whole file with no newline translation.
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    // trunc drops any earlier content, so the file ends up exactly bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// Each byte gives two digits, high nibble first: bytes 0A FF give "0AFF".
std::string HexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    if (status == -1) return -1;
    // A command ended by a signal reports -1, the same as one that could not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // Only standard output is read, until fread returns 0; standard error is not captured.
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

bool IgnoredByAChild(int signal) {
    // Neither the shell nor sed, a foreground command of it, changes what is ignored. The SigIgn
    // mask has bit n - 1 for signal n.
    const std::string mask = Output("sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status");
    // The mask is hexadecimal; for signal 13 bit 12 is tested. An empty output makes stoull throw.
    return (std::stoull(mask, nullptr, 16) >> (signal - 1) & 1) != 0;
}

std::vector<std::string> SortedNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Sorted by byte value, so the result does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path MakeMp3(const std::filesystem::path& path, double seconds, int kbps, int sampleRate, int channels,
                              bool infoFrame) {
    std::ostringstream cmd;
    cmd << "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=" << sampleRate
        << ":duration=" << seconds << " -ac " << channels << " -c:a libmp3lame -b:a " << kbps
        << "k -id3v2_version 0 -write_id3v1 0 -write_xing " << (infoFrame ? 1 : 0) << " " << ShellQuote(path.string());
    // A nonzero exit status or a command that could not run ends in an exception, not a missing
    // file.
    if (Run(cmd.str()) != 0) throw std::runtime_error("ffmpeg could not make " + path.string());
    return path;
}

}  // namespace test
