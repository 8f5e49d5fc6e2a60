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
// TAGMajorVersion). The first source is copied from its start; a later one without its leading ID3v2 tag
// (and the footer of a v2.4 tag that has one), or without its last 128 bytes when an ID3v1 record
// is its only tag; other kinds whole. Neither a trailing ID3v1 record nor an APEv2 tag that ends
// the audio of an MP3 or of a file of no known kind (before the ID3v1 record, if any) enters the
// join; an APE footer whose size is below 32 or reaches before the start is not trusted. Reads at most the ten header bytes, the
// three footer magic bytes, the three bytes 128 before the end and the 32-byte APE footer.
SourcePlan PlanSource(bool first, std::int32_t kind, std::int32_t tagMajorVersion, BinaryStream& source);
