// Comparing the bytes at a fixed place in a stream with a magic text, letter case ignored.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/binary_stream.h"
#include "runtime/text.h"

// Moves the stream to position and reads magic.size() bytes; a short read does not match.
inline bool MagicAt(BinaryStream& stream, std::uint64_t position, std::string_view magic) {
    stream.SetPosition(position);
    return EqualsIgnoringCase(stream.Read(magic.size()), magic);
}

// The length of the footer that follows an ID3v2 tag ending at tagEnd: 10 when the tag is of
// version 4 with header flag 0x10 and the footer ("3DI" and the header's other fields) lies
// within the stream, else 0.
inline std::uint64_t ID3v2FooterSize(BinaryStream& stream, std::uint8_t version, std::uint8_t flags, std::uint64_t tagEnd) {
    constexpr std::uint8_t kFooterFlag = 0x10;
    constexpr std::uint64_t kFooterSize = 10;
    const bool flagged = version == 4 && (flags & kFooterFlag) != 0;
    return flagged && tagEnd + kFooterSize <= stream.Length() && MagicAt(stream, tagEnd, "3DI") ? kFooterSize : 0;
}
