// CRC-16 (reflected 0xA001, initial 0): the check value, continuation, and the table and folding
// steps against the bit-by-bit definition for every length around their step sizes.
#include <gtest/gtest.h>

#include <random>

#include "stitch/crc16.h"

namespace {

std::uint16_t BitByBit(std::string_view bytes) {
    unsigned crc = 0;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return static_cast<std::uint16_t>(crc);
}

}  // namespace

TEST(Crc16, CheckValue) {
    EXPECT_EQ(Crc16("123456789"), 0xBB3D);
    EXPECT_EQ(Crc16(""), 0);
}

TEST(Crc16, AgreesWithTheBitwiseDefinitionAndContinues) {
    std::mt19937 random(7);
    std::string bytes(300, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const std::string_view part = std::string_view(bytes).substr(0, length);
        ASSERT_EQ(Crc16(part), BitByBit(part)) << length;
        const std::size_t split = length / 3;
        ASSERT_EQ(Crc16(part.substr(split), Crc16(part.substr(0, split))), BitByBit(part)) << length;
    }
}

TEST(Crc16, LongRunsFromAnyInitialValue) {
    std::mt19937 random(8);
    std::string bytes(100'000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    for (std::size_t length : {64u, 65u, 127u, 128u, 129u, 1000u, 4099u, 100'000u}) {
        const std::string_view part = std::string_view(bytes).substr(bytes.size() - length);
        const auto start = static_cast<std::uint16_t>(random());
        const std::string prefix = {static_cast<char>(start & 0xFF), static_cast<char>(start >> 8)};
        // Starting from a value is xoring it into the first two bytes.
        std::string xored(part);
        xored[0] = static_cast<char>(xored[0] ^ prefix[0]);
        xored[1] = static_cast<char>(xored[1] ^ prefix[1]);
        EXPECT_EQ(Crc16(part, start), BitByBit(xored)) << length;
    }
}
