// Where frames start, sampled every stride frames in bounded memory, for building seek tables.
#pragma once

#include <cstdint>
#include <vector>

class FramePositionSamples {
public:
    // At most this many samples are kept: 64 kB, and at least half as many cover the stream, so an
    // interpolated position is off by less than 1/4096 of the stream against a seek table's 1/256.
    static constexpr std::size_t kMaxSamples = 8192;

    // The start of the next frame (frame number Count()).
    void Add(std::uint64_t offset);
    std::uint64_t Count() const { return count_; }
    // The start of frame number index (fractional), by linear interpolation between samples;
    // end is where the frame after the last one would start (the answer for any index from Count() on).
    double OffsetAt(double index, std::uint64_t end) const;
    std::uint64_t Stride() const { return stride_; }

private:
    std::vector<std::uint64_t> samples_;  // start of frame i * stride_
    std::uint64_t stride_ = 1;
    std::uint64_t count_ = 0;
};
