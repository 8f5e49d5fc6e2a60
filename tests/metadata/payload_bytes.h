// Payload bytes written as in the format's notes: hex bytes and 'quoted' ASCII, space separated.
// P("01 FF FE 'ab' 00") gives 01 FF FE 61 62 00.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

inline std::string P(const std::string& notation) {
    std::istringstream in(notation);
    std::string token;
    std::string out;
    while (in >> token) {
        if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') {
            out += token.substr(1, token.size() - 2);
        } else if (token.size() == 2) {
            out += static_cast<char>(std::stoi(token, nullptr, 16));
        } else {
            throw std::invalid_argument("bad payload token " + token);
        }
    }
    return out;
}
