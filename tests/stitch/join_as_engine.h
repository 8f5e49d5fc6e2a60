// Joining sources as the stitch engine copies them, a JoinedAudioHeader watching the bytes go by in
// pieces cut at random places.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "stitch/joined_audio_header.h"

namespace test {

// bytes cut at random (seeded) places: about a third of the pieces 1 to 5 bytes long, the rest up to 3000.
inline std::vector<std::string_view> RandomPieces(std::string_view bytes, std::mt19937& random) {
    std::vector<std::string_view> pieces;
    while (!bytes.empty()) {
        const std::size_t size = random() % 3 == 0 ? random() % 5 + 1 : random() % 3000 + 1;
        pieces.push_back(bytes.substr(0, size));
        bytes.remove_prefix(std::min(size, bytes.size()));
    }
    return pieces;
}

// What the engine copies of a source: the first whole, a later one without its leading ID3v2 tag,
// and each without a trailing ID3v1 record.
inline std::string CopiedPart(const std::string& source, bool first) {
    std::size_t from = 0;
    if (!first && source.size() >= 10 && source.compare(0, 3, "ID3") == 0) {
        std::size_t size = 0;
        for (int i = 6; i < 10; ++i) size = size << 7 | (static_cast<unsigned char>(source[i]) & 0x7F);
        from = std::min(source.size(), 10 + size + (source[5] & 0x10 ? 10 : 0));
    }
    std::size_t to = source.size();
    if (to - from >= 128 && source.compare(to - 128, 3, "TAG") == 0) to -= 128;
    return source.substr(from, to - from);
}

struct Joined {
    std::string bytes;  // the copied parts, with the patch applied
    std::optional<HeaderPatch> patch;
};

inline Joined JoinAndPatch(const std::vector<std::string>& sources, unsigned seed) {
    std::mt19937 random(seed);
    JoinedAudioHeader header;
    Joined joined;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        header.BeginSource();
        const std::string part = CopiedPart(sources[i], i == 0);
        for (std::string_view piece : RandomPieces(part, random)) {
            header.Observe(piece);
            joined.bytes += piece;
        }
    }
    joined.patch = header.Patch();
    if (joined.patch) {
        EXPECT_LE(joined.patch->offset + joined.patch->bytes.size(), joined.bytes.size());
        joined.bytes.replace(joined.patch->offset, joined.patch->bytes.size(), joined.patch->bytes);
    }
    return joined;
}

}  // namespace test
