// Test helper: points HOME and XDG_DATA_HOME into a temporary folder and restores them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/test_support.h"

namespace test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved_) setenv(name_, saved_->c_str(), 1); else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// A temporary home with the data home at <home>/data (not created).
struct TempHome {
    TempDir dir;
    ScopedEnv home{"HOME", dir.Path().string()};
    ScopedEnv dataHome{"XDG_DATA_HOME", (dir.Path() / "data").string()};
    std::filesystem::path DataHome() const { return dir.Path() / "data"; }
    std::filesystem::path Support() const { return DataHome() / "Quorvex"; }
};

}  // namespace test
