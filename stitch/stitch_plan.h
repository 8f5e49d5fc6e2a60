// Which bytes of one source the joined file takes.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/binary_stream.h"

struct SourcePlan {
    std::uint64_t start = 0;  // the first byte copied
    std::uint64_t end = 0;    // the copy stops before this byte; never past the source's length
};

// The size that an ID3v2 header's four size bytes give when a later source's tag is skipped:
// synchsafe, except that the fourth byte keeps its top bit (which lands on the third byte's
// lowest bit). The reader decodes sizes its own way; this is the join's rule.
std::uint64_t JoinTagSize(std::string_view sizeBytes);

// The bytes of a source to copy, given what the metadata library reported for it (its kind and
// TAGMajorVersion). Its audio begins after its leading ID3v2 tag (and the footer of a v2.4 tag
// that has one). The first source is copied from its start, tag and all; a later one from its
// audio. An MP3 or a file of no known kind ends before its trailing tags, taken from the end
// inward in either order, at most one of each: an APEv2 tag and a 128-byte ID3v1 record. An APE
// tag leaves only when it holds together: a header where its footer announces one (the same
// version, size and item count), and exactly as many items as the footer says (each a head, a key
// of printable ASCII ending in 0x00, then the value) ending at the footer. A tag that would begin
// before the audio does not leave. Other kinds are copied to their end. Reads the ten header
// bytes, the three footer magic bytes, the three bytes of an ID3v1 record's magic, and of an APE
// tag its header and footer and its items' heads and keys, seeking over their values.
SourcePlan PlanSource(bool first, std::int32_t kind, std::int32_t tagMajorVersion, BinaryStream& source);
