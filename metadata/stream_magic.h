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
