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
// TAGMajorVersion). The first source is copied whole; a later one without its leading ID3v2 tag,
// or without its last 128 bytes when an ID3v1 record is its only tag; other kinds whole. No
// trailing ID3v1 record of an MP3 enters the join. Reads at most the ten header bytes and the
// three bytes 128 before the end.
SourcePlan PlanSource(bool first, std::int32_t kind, std::int32_t tagMajorVersion, BinaryStream& source);
