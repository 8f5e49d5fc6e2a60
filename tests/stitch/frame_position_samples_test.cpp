// Frame-position sampling: exact while few, bounded and close when many.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "stitch/frame_position_samples.h"

TEST(FramePositionSamples, ExactWhileEveryFrameIsKept) {
    FramePositionSamples samples;
    EXPECT_EQ(samples.OffsetAt(0, 77), 77);  // nothing added: every index is the end
    std::vector<std::uint64_t> starts;
    std::uint64_t at = 500;
    for (int i = 0; i < 1000; ++i, at += 400 + i % 7) {
        starts.push_back(at);
        samples.Add(at);
    }
    EXPECT_EQ(samples.Count(), 1000u);
    EXPECT_EQ(samples.Stride(), 1u);
    for (std::size_t i = 0; i < starts.size(); ++i) ASSERT_EQ(samples.OffsetAt(static_cast<double>(i), at), starts[i]);
    EXPECT_EQ(samples.OffsetAt(999.5, at), (starts[999] + at) / 2.0);
    EXPECT_EQ(samples.OffsetAt(1000, at), at);
    EXPECT_EQ(samples.OffsetAt(5000, at), at);
    EXPECT_EQ(samples.OffsetAt(-1, at), starts[0]);
}

// A VBR stream of two million frames (about two hours): the samples stay within their bound and
// every seek-table point is found to well under 1/256 of the stream.
TEST(FramePositionSamples, BoundedAndCloseForLongStreams) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> size(104, 1441);
    FramePositionSamples samples;
    std::vector<std::uint64_t> starts;
    std::uint64_t at = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        starts.push_back(at);
        samples.Add(at);
        at += static_cast<std::uint64_t>(size(random)) * (i / 100'000 % 2 ? 2 : 1);  // loud and quiet stretches
    }
    const double stride = static_cast<double>(samples.Stride());
    EXPECT_EQ(stride, 256);  // the least power of two whose 8192 samples reach over 2,000,000 frames
    double worst = 0;
    for (int k = 0; k <= 1000; ++k) {
        const std::size_t index = starts.size() * k / 1000;
        const double exact = index < starts.size() ? static_cast<double>(starts[index]) : static_cast<double>(at);
        worst = std::max(worst, std::abs(samples.OffsetAt(static_cast<double>(index), at) - exact));
    }
    EXPECT_LT(worst / static_cast<double>(at), 1.0 / 4096);
}
