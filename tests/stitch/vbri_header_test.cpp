// VBRI headers built byte by byte: counts and seek table rewritten, odd tables left alone.
#include <gtest/gtest.h>

#include <numeric>

#include "stitch/vbri_header.h"
#include "tests/support/byte_builders.h"

namespace {

// 100 frames of 400 bytes after the header frame.
const FramePositionSamples& HundredFrames() {
    // Frame starts are 522, 922, … 40122 (522 + 400 × 99); the static keeps the object alive, so
    // the pointer stored in JoinedAudio stays valid.
    static const FramePositionSamples samples = [] {
        FramePositionSamples s;
        for (int i = 0; i < 100; ++i) s.Add(static_cast<std::uint64_t>(522 + 400 * i));
        return s;
    }();
    return samples;
}

JoinedAudio HundredFramesAudio() {
    JoinedAudio audio;
    audio.frames = 100;
    // The 522-byte header frame plus 100 frames × 400 bytes.
    audio.bytes = 522 + 40000;
    audio.positions = &HundredFrames();
    return audio;
}

std::vector<std::uint64_t> Table(const std::string& frame, int entries, int entrySize) {
    std::vector<std::uint64_t> values;
    for (int i = 0; i < entries; ++i) {
        std::uint64_t value = 0;
        // Entries are read big-endian, starting at offset 62; for example, bytes 0x11 0xA2 with
        // entrySize 2 give 0x11A2.
        for (int b = 0; b < entrySize; ++b) value = value << 8 | static_cast<unsigned char>(frame[62 + i * entrySize + b]);
        values.push_back(value);
    }
    return values;
}

}  // namespace

TEST(VbriHeader, FoundOnlyWhereItsMagicIs) {
    EXPECT_TRUE(VbriHeader::Find(test::VbriFrame(0, 1, 2, 1, "")));
    EXPECT_FALSE(VbriHeader::Find(test::MpegFrame(test::MpegHeader(3, 1, 10, 0), 522)));
    EXPECT_FALSE(VbriHeader::Find(test::VbriFrame(0, 1, 2, 1, "").substr(0, 61)));  // cut before the table
    // The magic sits after 33 zero bytes of payload, which is not where Find looks, so the frame
    // is refused.
    EXPECT_FALSE(VbriHeader::Find(test::MpegFrame(test::MpegHeader(3, 1, 10, 0), 522, std::string(33, '\0') + "VBRI")));
}

TEST(VbriHeader, RewriteGivesTheCountsAndATableThatAddsUpToTheBytes) {
    const std::string frame = test::VbriFrame(10, 1, 2, 5, std::string(20, '\x11'));
    const std::string out = VbriHeader::Find(frame)->Rewrite(frame, HundredFramesAudio());
    ASSERT_EQ(out.size(), frame.size());
    // Offsets 46–53 carry the byte count (40522) and the frame count (100), four big-endian bytes
    // each.
    EXPECT_EQ(out.substr(46, 8), test::BigEndian(40522, 4) + test::BigEndian(100, 4));
    EXPECT_EQ(out.substr(56, 2), test::BigEndian(1, 2));   // scale kept
    EXPECT_EQ(out.substr(60, 2), test::BigEndian(10, 2));  // 100 frames over 10 entries
    // The first entry runs from the file start to frame 10's start, 522 + 10 × 400 = 4522, and
    // each later entry is 10 × 400 = 4000, so 4522 + 9 × 4000 = 40522.
    const std::vector<std::uint64_t> expected = {4522, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000};
    EXPECT_EQ(Table(out, 10, 2), expected);
    // Version, delay, quality and the rest of the frame as they were.
    EXPECT_EQ(out.substr(0, 46), frame.substr(0, 46));
    // The table ends at 62 + 10 × 2 = 82, so everything from there on must be untouched.
    EXPECT_EQ(out.substr(82), frame.substr(82));
}

TEST(VbriHeader, ScaleGrowsWhenEntriesOutgrowTheirSize) {
    // With one-byte entries and scale 1, no entry can exceed 255, yet the first entry needs 4522.
    const std::string frame = test::VbriFrame(10, 1, 1, 5, std::string(10, '\0'));
    const std::string out = VbriHeader::Find(frame)->Rewrite(frame, HundredFramesAudio());
    const auto scale = static_cast<unsigned char>(out[56]) << 8 | static_cast<unsigned char>(out[57]);
    EXPECT_EQ(scale, 18);  // 4522 bytes in one byte: ceil(4522 / 255)
    const auto table = Table(out, 10, 1);
    // Each entry is rounded to a multiple of 18 bytes, so the scaled sum may stray from 40522 by
    // up to half a step (9).
    EXPECT_NEAR(static_cast<double>(std::accumulate(table.begin(), table.end(), std::uint64_t{0}) * 18), 40522.0, 9.0);
}

TEST(VbriHeader, OddTablesAreLeftAsTheyAre) {
    struct Case {
        const char* name;
        std::string frame;
    };
    // Each case is a table shape that Rewrite leaves as it stands, while still rewriting the
    // counts.
    const Case cases[] = {
        {"no entries", test::VbriFrame(0, 1, 2, 5, "")},
        {"scale 0", test::VbriFrame(10, 0, 2, 5, std::string(20, '\x11'))},
        {"entry size 0", test::VbriFrame(10, 1, 0, 5, std::string(20, '\x11'))},
        {"entry size 5", test::VbriFrame(10, 1, 5, 5, std::string(50, '\x11'))},
        {"table past the frame's end", test::VbriFrame(300, 1, 2, 5, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto vbri = VbriHeader::Find(c.frame);
        ASSERT_TRUE(vbri);
        const std::string out = vbri->Rewrite(c.frame, HundredFramesAudio());
        EXPECT_EQ(out.substr(46, 8), test::BigEndian(40522, 4) + test::BigEndian(100, 4));
        // From offset 54 on (scale, entry size, frames per entry and table), the frame must match
        // the input byte for byte.
        EXPECT_EQ(out.substr(54), c.frame.substr(54));
    }
}
