// What a rewritten VBR header states about the joined audio.
#pragma once

#include <cstdint>

#include "stitch/frame_position_samples.h"

struct JoinedAudio {
    // Frames after the header frame, to the last whole frame.
    std::uint64_t frames = 0;
    // From the header frame's first byte to the last whole frame's last byte.
    std::uint64_t bytes = 0;
    // CRC-16 of the bytes after the header frame, to the last whole frame's end.
    std::uint16_t musicCrc = 0;
    // Samples the decoder drops at the end.
    int endPadding = 0;
    // Starts of the frames after the header frame, relative to the header frame's start.
    const FramePositionSamples* positions = nullptr;
};
