// The VBRI header in a stream's first frame: finding and rewriting.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "stitch/joined_audio.h"

class VbriHeader {
public:
    // The header in frame (the whole frame, header bytes first), nullopt when there is none.
    static std::optional<VbriHeader> Find(std::string_view frame);

    // frame with its byte and frame counts and its seek table describing audio; the rest kept.
    std::string Rewrite(std::string frame, const JoinedAudio& audio) const;

private:
    // The seek table; none when its fields are absurd or it would not fit in the frame.
    std::size_t entries_ = 0;
    int entrySize_ = 0;
    unsigned scale_ = 0;
};
