// Quoting for the shell, for the tests and the benchmarks that run tools.
#pragma once

#include <string>

namespace test {

// text in single quotes, one word for the shell whatever it holds.
inline std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace test
