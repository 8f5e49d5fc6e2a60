// Bounded frame-position sampling: when the list is full, every other sample goes and the stride doubles.
#include "stitch/frame_position_samples.h"

#include <algorithm>

// The stride is a power of two: a mask tells the sampled frames without a division per frame.
void FramePositionSamples::Add(std::uint64_t offset) {
    if ((count_ & (stride_ - 1)) == 0) {
        if (samples_.size() == kMaxSamples) {
            for (std::size_t i = 0; i < kMaxSamples / 2; ++i) samples_[i] = samples_[2 * i];
            samples_.resize(kMaxSamples / 2);
            stride_ *= 2;
        }
        if ((count_ & (stride_ - 1)) == 0) samples_.push_back(offset);
    }
    ++count_;
}

double FramePositionSamples::OffsetAt(double index, std::uint64_t end) const {
    if (index >= static_cast<double>(count_)) return static_cast<double>(end);
    if (index <= 0) return static_cast<double>(samples_[0]);
    const double position = index / static_cast<double>(stride_);
    const auto below = std::min(static_cast<std::size_t>(position), samples_.size() - 1);
    const double fromFrame = static_cast<double>(below * stride_);
    const bool last = below + 1 == samples_.size();
    const double toFrame = last ? static_cast<double>(count_) : fromFrame + static_cast<double>(stride_);
    const double from = static_cast<double>(samples_[below]);
    const double to = static_cast<double>(last ? end : samples_[below + 1]);
    return from + (to - from) * (index - fromFrame) / (toFrame - fromFrame);
}
