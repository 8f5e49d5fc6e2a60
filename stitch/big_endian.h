// Big-endian numbers inside a byte string, as the VBR headers store them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

// The size-byte number at bytes[at]; the caller has checked that it fits.
inline std::uint64_t ReadBigEndian(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

inline void WriteBigEndian(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i, value >>= 8) bytes[at + i] = static_cast<char>(value & 0xFF);
}

// Counts past 32 bits are written as the largest 32-bit number.
inline std::uint32_t Saturated32(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFF));
}
