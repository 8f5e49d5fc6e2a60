// The joined file's VBR header: gathered while the sources' bytes are copied, rewritten after the last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "stitch/frame_position_samples.h"
#include "stitch/frame_walker.h"
#include "stitch/vbri_header.h"
#include "stitch/xing_header.h"

struct HeaderPatch {
    std::uint64_t offset = 0;  // output offset of the first audio frame
    std::string bytes;         // its new bytes (same length as the frame)
};

// The first source's Xing/Info or VBRI frame states the first source's frame and byte counts alone;
// the patch makes it state the whole joined audio. A later source's own header frame stays where it
// is and counts as a frame of the stream.
class JoinedAudioHeader : private FrameSink {
public:
    // The next bytes observed are the start of a new source (the first source starts with its
    // ID3v2 tag when it has one: skip it by its header size, plus 10 when the footer flag is set).
    void BeginSource();
    // Bytes appended to the output, in order (any split: a frame header may straddle two calls).
    void Observe(std::string_view bytes);
    // After the last source: the rewrite of the output's first audio frame when it carries a
    // Xing/Info or VBRI header, else nullopt.
    std::optional<HeaderPatch> Patch() const;

private:
    void OnBytes(std::string_view bytes) override;
    void OnFrame(const WalkedFrame& frame) override;
    std::optional<HeaderPatch> Rewrite() const;

    FrameWalker walker_;
    bool firstFrameSeen_ = false;
    // The first frame has no VBR header: nothing more to gather.
    bool idle_ = false;
    std::optional<XingHeader> xing_;
    std::optional<VbriHeader> vbri_;
    std::string headerFrame_;
    std::uint64_t headerStart_ = 0;
    // Of the frames after the header frame, relative to its start.
    FramePositionSamples positions_;
    std::uint64_t lastFrameEnd_ = 0;
    // Bytes the walk has passed on.
    std::uint64_t passed_ = 0;
    // Of the bytes after the header frame: to the last byte passed, and to the last frame's end (once
    // the bytes have come that far: a frame is often told before its bytes).
    std::uint16_t crc_ = 0;
    std::uint16_t crcToLastFrameEnd_ = 0;
    bool lastFrameEndAhead_ = false;
    // From the current source's first frame, when it is an Info/Xing frame with the extension.
    int endPadding_ = 0;
};
