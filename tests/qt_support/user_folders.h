// Test helper: points HOME and the XDG folders into a temporary folder while it lives.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace test {

// Points HOME and the XDG variables into one TempDir while the object lives; each Set records the
// earlier value first, so the destructor can put it back.
class UserFolders {
public:
    UserFolders() {
        Set("HOME", dir_.Path());
        Set("XDG_CONFIG_HOME", dir_ / ".config");
        Set("XDG_DATA_HOME", dir_ / ".local/share");
        Set("XDG_CACHE_HOME", dir_ / ".cache");
        Set("XDG_DESKTOP_DIR", dir_ / "Desktop");
        Set("XDG_MUSIC_DIR", dir_ / "Music");
        std::filesystem::create_directories(dir_ / "run");
        ::chmod((dir_ / "run").c_str(), 0700);
        Set("XDG_RUNTIME_DIR", dir_ / "run");
    }
    ~UserFolders() {
        // Restoring in reverse order means that if one name had been set twice, the value saved
        // first, from before the object existed, is the one left.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
    // Copying is deleted because a copy would restore the same variables a second time.
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    const std::filesystem::path& Home() const { return dir_.Path(); }
    std::filesystem::path ConfigHome() const { return dir_ / ".config"; }
    std::filesystem::path DataHome() const { return dir_ / ".local/share"; }
    std::filesystem::path RuntimeDir() const { return dir_ / "run"; }

private:
    void Set(const char* name, const std::filesystem::path& value) {
        const char* old = std::getenv(name);
        // nullopt marks a variable that was unset, as distinct from one set to an empty string, so
        // the destructor unsets it instead of setting it empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }

    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test
