// Slicing-by-16 CRC-16: table k holds the CRC of a byte followed by k zero bytes.
#include "stitch/crc16.h"

#include <array>

namespace {

constexpr int kSlices = 16;
using Tables = std::array<std::array<std::uint16_t, 256>, kSlices>;

constexpr Tables MakeTables() {
    Tables tables{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1;
        tables[0][i] = static_cast<std::uint16_t>(crc);
    }
    for (int k = 1; k < kSlices; ++k) {
        for (unsigned i = 0; i < 256; ++i) {
            const unsigned previous = tables[k - 1][i];
            tables[k][i] = static_cast<std::uint16_t>((previous >> 8) ^ tables[0][previous & 0xFF]);
        }
    }
    return tables;
}

constexpr Tables kTables = MakeTables();

std::uint64_t LoadLittleEndian(const unsigned char* p) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

}  // namespace

std::uint16_t Crc16(std::string_view bytes, std::uint16_t crc) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    unsigned value = crc;
    for (; n >= kSlices; n -= kSlices, p += kSlices) {
        const std::uint64_t low = LoadLittleEndian(p) ^ value;
        const std::uint64_t high = LoadLittleEndian(p + 8);
        unsigned next = 0;
        for (int i = 0; i < 8; ++i) {
            next ^= kTables[kSlices - 1 - i][(low >> (8 * i)) & 0xFF];
            next ^= kTables[7 - i][(high >> (8 * i)) & 0xFF];
        }
        value = next;
    }
    for (; n > 0; --n, ++p) value = (value >> 8) ^ kTables[0][(value ^ *p) & 0xFF];
    return static_cast<std::uint16_t>(value);
}
