// CRC-16 of the Info header's extension: reflected polynomial 0x8005 (0xA001), initial value 0, no final xor.
#pragma once

#include <cstdint>
#include <string_view>

// The CRC of bytes continued from crc (0 to start); Crc16("123456789") is 0xBB3D.
// It runs over every copied byte: folded with carry-less multiplication where the processor has it,
// else table-driven, sixteen bytes a step.
std::uint16_t Crc16(std::string_view bytes, std::uint16_t crc = 0);
