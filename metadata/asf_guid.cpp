// ASF GUIDs: 16 bytes read as a little-endian 32-bit number, two 16-bit numbers and eight bytes,
// written "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
#include "metadata/audio_metadata.h"

#include "runtime/text_functions.h"

namespace {
// The value is padded on the left with zeros and the last digits characters are kept; for example,
// a two-character Hex text with 4 digits gets two leading zeros.
std::string HexField(std::uint64_t value, std::size_t digits) {
    std::string text = std::string(digits, '0') + Hex(value);
    return text.substr(text.size() - digits);
}
}  // namespace

Text AudioMetaData::ReadGUID(BinaryStream& stream) {
    const bool littleEndian = stream.LittleEndian;
    // The stream's byte order is forced to little-endian for these fields and restored at the end,
    // leaving the caller's setting unchanged.
    stream.LittleEndian = true;
    const std::uint32_t first = stream.ReadUInt32();
    const std::uint16_t second = stream.ReadUInt16();
    const std::uint16_t third = stream.ReadUInt16();
    std::uint8_t rest[8];
    for (auto& b : rest) b = stream.ReadByte();
    stream.LittleEndian = littleEndian;

    std::string text = HexField(first, 8) + "-" + HexField(second, 4) + "-" + HexField(third, 4) + "-";
    for (int i = 0; i < 8; ++i) {
        // The hyphen goes before the third of the eight bytes, splitting them into a 4-digit group
        // and a 12-digit group.
        if (i == 2) text += "-";
        text += HexField(rest[i], 2);
    }
    return Text(text);
}
