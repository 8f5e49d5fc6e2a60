// ID3v2 tags built byte by byte for the reader tests.
#pragma once

#include <cstdint>
#include <string>

namespace id3test {

inline std::string BigEndian(std::uint32_t value, int size) {
    std::string out;
    for (int i = size - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

inline std::string Synchsafe(std::uint32_t value) {
    std::string out;
    for (int i = 3; i >= 0; --i) out += static_cast<char>((value >> (7 * i)) & 0x7F);
    return out;
}

// v2.2 frame: ID(3) size(3).
inline std::string Frame22(const std::string& id, const std::string& payload) {
    return id + BigEndian(static_cast<std::uint32_t>(payload.size()), 3) + payload;
}

// v2.3 frame: ID(4) size(4, plain) flags(2).
inline std::string Frame23(const std::string& id, const std::string& payload, int formatFlags = 0) {
    return id + BigEndian(static_cast<std::uint32_t>(payload.size()), 4) + std::string(1, '\0') +
           static_cast<char>(formatFlags) + payload;
}

// v2.4 frame: ID(4) size(4, synchsafe, or plain as old encoders wrote it) flags(2).
inline std::string Frame24(const std::string& id, const std::string& payload, int formatFlags = 0, bool synchsafe = true) {
    const auto size = static_cast<std::uint32_t>(payload.size());
    return id + (synchsafe ? Synchsafe(size) : BigEndian(size, 4)) + std::string(1, '\0') +
           static_cast<char>(formatFlags) + payload;
}

// Header and body; the size field covers the body.
inline std::string Tag(int version, int flags, const std::string& body) {
    return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) +
           Synchsafe(static_cast<std::uint32_t>(body.size())) + body;
}

// Each FF followed by 00 or a byte of 111xxxxx gains a 00.
inline std::string Unsynchronise(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        const auto c = static_cast<unsigned char>(bytes[i]);
        const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if (c == 0xFF && (i + 1 == bytes.size() || next == 0 || (next & 0xE0) == 0xE0)) out += '\0';
    }
    return out;
}

}  // namespace id3test
