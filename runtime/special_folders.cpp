// XDG base and user directories.
#include "runtime/special_folders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Only an absolute value counts: an unset, empty or relative variable gives an empty path, which
// every caller here treats as unset.
std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || value[0] != '/') return {};
    return value;
}

// A user directory from the environment or user-dirs.dirs ("XDG_DESKTOP_DIR="$HOME/Desktop"").
std::filesystem::path UserDirectory(const std::string& key, const char* fallback) {
    if (auto fromEnv = FromEnvironment(key.c_str()); !fromEnv.empty()) return fromEnv;
    const auto home = SpecialFolder::Home();
    std::ifstream dirs(SpecialFolder::ConfigHome() / "user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        // Only lines starting with exactly key= match, and the first one with a usable value wins;
        // later lines are not read.
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // A leading $HOME is replaced by the home folder as text, so "$HOME/Music" becomes Home()
        // followed by "/Music".
        if (value.rfind("$HOME", 0) == 0) return home.string() + value.substr(5);
        // A value that is neither $HOME-based nor absolute is skipped and the search goes on.
        if (!value.empty() && value[0] == '/') return value;
    }
    // A missing file, or no usable line in it, falls back to a folder under the home folder.
    return home / fallback;
}

}  // namespace

namespace SpecialFolder {

std::filesystem::path Home() {
    if (auto home = FromEnvironment("HOME"); !home.empty()) return home;
    // When HOME is unset or not absolute, the password database entry for the real user id is
    // used; "/" is the last resort.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
    return "/";
}

std::filesystem::path Desktop() { return UserDirectory("XDG_DESKTOP_DIR", "Desktop"); }
std::filesystem::path Music() { return UserDirectory("XDG_MUSIC_DIR", "Music"); }

std::filesystem::path ConfigHome() {
    if (auto dir = FromEnvironment("XDG_CONFIG_HOME"); !dir.empty()) return dir;
    return Home() / ".config";
}

std::filesystem::path DataHome() {
    if (auto dir = FromEnvironment("XDG_DATA_HOME"); !dir.empty()) return dir;
    return Home() / ".local" / "share";
}

std::filesystem::path Temporary() {
    if (auto dir = FromEnvironment("TMPDIR"); !dir.empty()) return dir;
    return "/tmp";
}

}  // namespace SpecialFolder
