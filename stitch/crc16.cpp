// CRC-16 two ways: slicing-by-16 tables anywhere, and on x86 with carry-less multiplication, folding
// 64 bytes a step (an order of magnitude faster) down to 16 bytes that the tables finish.
#include "stitch/crc16.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Table k holds the CRC of a byte followed by k zero bytes.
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

unsigned TableCrc(const unsigned char* p, std::size_t n, unsigned crc) {
    for (; n >= kSlices; n -= kSlices, p += kSlices) {
        const std::uint64_t low = LoadLittleEndian(p) ^ crc;
        const std::uint64_t high = LoadLittleEndian(p + 8);
        unsigned next = 0;
        for (int i = 0; i < 8; ++i) {
            next ^= kTables[kSlices - 1 - i][(low >> (8 * i)) & 0xFF];
            next ^= kTables[7 - i][(high >> (8 * i)) & 0xFF];
        }
        crc = next;
    }
    for (; n > 0; --n, ++p) crc = (crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF];
    return crc;
}

#if defined(__x86_64__)

// Folding works on the message as a polynomial: a CRC with initial value 0 depends only on the
// message modulo P = x^16 + x^15 + x^2 + 1. A 16-byte block loaded little-endian holds its first bit
// (bit 0 of byte 0) in register bit 0, as the coefficient of x^127: register bit j is x^(127-j).
// Moving a block d bits further on multiplies it by x^d; modulo P that is its first 64 bits times
// x^(d+64) mod P plus its last 64 times x^d mod P, each product under 80 bits, so a block stays a
// block. The carry-less product of two such bit-reversed halves comes out one bit up (times x), so
// the constants are x^(d+63) and x^(d-1) mod P, bit-reversed into 64 bits.
constexpr std::uint64_t ReversedPowerOfX(int n) {
    unsigned value = 1;
    for (int i = 0; i < n; ++i) value = (value << 1) ^ ((value & 0x8000) ? 0x18005 : 0);
    std::uint64_t reversed = 0;
    for (int bit = 0; bit < 16; ++bit) {
        if (value & (1u << bit)) reversed |= std::uint64_t{1} << (63 - bit);
    }
    return reversed;
}

__attribute__((target("pclmul,sse2"))) __m128i Fold(__m128i block, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

// The CRC of the first n - n % 16 bytes (n at least 64), from crc; done is set to that many.
__attribute__((target("pclmul,sse2"))) unsigned FoldedCrc(const unsigned char* p, std::size_t n, unsigned crc,
                                                           std::size_t& done) {
    static constexpr std::uint64_t k512[2] = {ReversedPowerOfX(575), ReversedPowerOfX(511)};
    static constexpr std::uint64_t k128[2] = {ReversedPowerOfX(191), ReversedPowerOfX(127)};
    const __m128i by512 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k512));
    const __m128i by128 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k128));
    const auto load = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
    // An initial value is the same as that value xored into the first two bytes.
    __m128i lanes[4] = {_mm_xor_si128(load(0), _mm_cvtsi32_si128(static_cast<int>(crc))), load(16), load(32), load(48)};
    std::size_t at = 64;
    for (; at + 64 <= n; at += 64) {
        for (int i = 0; i < 4; ++i) lanes[i] = _mm_xor_si128(Fold(lanes[i], by512), load(at + 16 * static_cast<std::size_t>(i)));
    }
    __m128i folded = lanes[0];
    for (int i = 1; i < 4; ++i) folded = _mm_xor_si128(Fold(folded, by128), lanes[i]);
    for (; at + 16 <= n; at += 16) folded = _mm_xor_si128(Fold(folded, by128), load(at));
    done = at;
    alignas(16) unsigned char rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), folded);
    return TableCrc(rest, 16, 0);
}

bool HasCarrylessMultiply() {
    static const bool has = __builtin_cpu_supports("pclmul");
    return has;
}

#endif

}  // namespace

std::uint16_t Crc16(std::string_view bytes, std::uint16_t crc) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    unsigned value = crc;
#if defined(__x86_64__)
    if (n >= 64 && HasCarrylessMultiply()) {
        std::size_t done = 0;
        value = FoldedCrc(p, n, value, done);
        p += done;
        n -= done;
    }
#endif
    return static_cast<std::uint16_t>(TableCrc(p, n, value));
}
