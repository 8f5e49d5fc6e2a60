// The Xing/Info header in a stream's first frame and its encoder extension: finding and rewriting.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "stitch/joined_audio.h"
#include "stitch/mpeg_frame_header.h"

class XingHeader {
public:
    // The header in frame (the whole frame, header bytes first), nullopt when there is none or its
    // fields would not fit in the frame.
    static std::optional<XingHeader> Find(std::string_view frame, const MpegFrameHeader& header);

    // The extension's end padding in samples; nullopt without the extension.
    std::optional<int> EndPadding() const { return endPadding_; }
    // frame with the fields the header has describing audio; delay and everything else kept.
    std::string Rewrite(std::string frame, const JoinedAudio& audio) const;

private:
    static constexpr std::size_t kAbsent = std::string_view::npos;
    std::size_t framesAt_ = kAbsent;
    std::size_t bytesAt_ = kAbsent;
    std::size_t tocAt_ = kAbsent;
    std::size_t extensionAt_ = kAbsent;
    std::optional<int> endPadding_;
};
