// The byte plan of one source.
#include "stitch/stitch_plan.h"

#include "metadata/audio_metadata.h"
#include "metadata/stream_magic.h"

std::uint64_t JoinTagSize(std::string_view sizeBytes) {
    if (sizeBytes.size() < 4) return 0;
    auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(sizeBytes[i])); };
    return ((byte(0) & 0x7F) << 21) | ((byte(1) & 0x7F) << 14) | ((byte(2) & 0x7F) << 7) | byte(3);
}

SourcePlan PlanSource(bool first, std::int32_t kind, std::int32_t tagMajorVersion, BinaryStream& source) {
    const std::uint64_t length = source.Length();
    SourcePlan plan{0, length};
    if (!first && tagMajorVersion == 2 && MagicAt(source, 0, "ID3")) {
        // Version and flags are not looked at: a footer after the tag is copied with the audio.
        source.SetPosition(6);
        plan.start = 10 + JoinTagSize(source.Read(4));
    }
    const bool id3v1Record = kind == AudioMetaData::kKindID3 && length >= 128 && MagicAt(source, length - 128, "TAG");
    if (id3v1Record) plan.end = length - 128;
    source.SetPosition(0);
    return plan;
}
