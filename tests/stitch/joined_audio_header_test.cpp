// The joined audio header over byte-built joins: counts, CRCs and padding after seams, junk and
// truncation; VBRI; first frames without a header or with absurd ones; any bytes.
#include <gtest/gtest.h>

#include <random>

#include "stitch/crc16.h"
#include "tests/stitch/join_as_engine.h"
#include "tests/support/byte_builders.h"

namespace {

const std::string kHeader = test::MpegHeader(3, 1, 9, 0);
const std::string kTag = test::Tag(4, 0, test::Frame24("TIT2", std::string("\3Title", 6)));
// The first source's first frame: Info, all fields, the extension with delay 576 and padding 756.
const std::string kInfo = test::XingFrame(kHeader, 417, 32, "Info", 15, test::XingExtension(576, 756));
constexpr std::size_t kFields = 4 + 32 + 8;        // frame count, byte count, table
constexpr std::size_t kExtension = kFields + 112;  // after the fields and the quality

std::uint64_t Number(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Length of test::MpegFrames(count).
std::size_t FramesLength(int count) { return 417 * static_cast<std::size_t>(count) + static_cast<std::size_t>(count / 3); }

// Bytes without a frame sync in them: a RIFF header and a ramp.
std::string NotMp3(std::size_t size) {
    std::string bytes = "RIFF\x10\x20\x30\x40WAVEfmt ";
    for (std::size_t i = 0; bytes.size() < size; ++i) bytes += static_cast<char>(i % 0x7F);
    return bytes;
}

}  // namespace

// What the rewritten header says, against the join's own layout: frames after the header frame,
// bytes from its start to the last whole frame's end, the music CRC over what lies between.
TEST(JoinedAudioHeader, CountsAfterSeamsJunkAndTruncation) {
    struct Case {
        const char* name;
        std::vector<std::string> sources;
        std::uint64_t frames;
        std::size_t bytesAfterHeaderFrame;
        int endPadding;
    };
    const std::string first = kTag + kInfo + test::MpegFrames(3);
    const std::size_t f3 = FramesLength(3);
    const std::size_t f2 = FramesLength(2);
    const std::string cut = test::MpegFrames(1).substr(0, 200);
    const std::string laterInfo = test::XingFrame(kHeader, 417, 32, "Info", 15, test::XingExtension(576, 1000));
    const Case cases[] = {
        {"one source", {first}, 3, f3, 756},
        {"three sources", {first, test::MpegFrames(2), test::MpegFrames(4)}, 9, f3 + f2 + FramesLength(4), 0},
        {"later sources with tags, ID3v1 and their own Info frame",
         {first + test::ID3v1Record("a"), kTag + laterInfo + test::MpegFrames(2) + test::ID3v1Record("b")}, 6,
         f3 + 417 + f2, 1000},
        {"last source without the extension", {first, laterInfo + test::MpegFrames(2), test::MpegFrames(2)}, 8,
         f3 + 417 + 2 * f2, 0},
        {"junk after the last frame", {first, test::MpegFrames(2) + "APETAGEX" + std::string(100, 'x')}, 5, f3 + f2, 0},
        {"last frame cut short", {first, test::MpegFrames(2) + cut}, 5, f3 + f2, 0},
        {"a frame cut short before a seam", {first + cut, test::MpegFrames(2)}, 5, f3 + 200 + f2, 0},
        {"a middle source that is not MP3", {first, NotMp3(3000), test::MpegFrames(2)}, 5, f3 + 3000 + f2, 0},
        {"a last source that is not MP3", {first, test::MpegFrames(2), NotMp3(3000)}, 5, f3 + f2, 0},
        {"junk between frames", {first + "garbage" + test::MpegFrames(2)}, 5, f3 + 7 + f2, 756},
    };
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const test::Joined joined = test::JoinAndPatch(c.sources, seed);
            ASSERT_TRUE(joined.patch);
            const std::string& frame = joined.patch->bytes;
            EXPECT_EQ(joined.patch->offset, kTag.size());
            ASSERT_EQ(frame.size(), 417u);
            const std::size_t bytes = 417 + c.bytesAfterHeaderFrame;
            EXPECT_EQ(Number(frame, kFields, 4), c.frames);
            EXPECT_EQ(Number(frame, kFields + 4, 4), bytes);
            EXPECT_EQ(Number(frame, kExtension + 21, 3), 576u << 12 | static_cast<unsigned>(c.endPadding));
            EXPECT_EQ(Number(frame, kExtension + 28, 4), bytes);
            EXPECT_EQ(Number(frame, kExtension + 32, 2), Crc16(std::string_view(joined.bytes).substr(kTag.size() + 417, bytes - 417)));
            EXPECT_EQ(Number(frame, kExtension + 34, 2), Crc16(std::string_view(frame).substr(0, kExtension + 34)));
        }
    }
}

TEST(JoinedAudioHeader, NoPatchWithoutAHeaderInTheFirstFrame) {
    const std::vector<std::vector<std::string>> joins = {
        {kTag + test::MpegFrames(3), kInfo + test::MpegFrames(3)},  // only a later source has one
        {kInfo.substr(0, 300)},                                      // the header frame cut short
        {},
        // A frame too short for the fields its header names.
        {test::MpegFrame(test::MpegHeader(2, 1, 1, 1, 0, 3), 24, std::string(9, '\0') + "Xing" + test::BigEndian(15, 4)) +
         test::MpegFrame(test::MpegHeader(2, 1, 1, 1, 0, 3), 24)},
    };
    for (const auto& sources : joins) EXPECT_FALSE(test::JoinAndPatch(sources, 1).patch);
}

// Whatever comes before it, the output's first frame is the one that gets rewritten.
TEST(JoinedAudioHeader, FirstFrameAfterASourceWithoutFrames) {
    const test::Joined joined = test::JoinAndPatch({NotMp3(2000), kInfo + test::MpegFrames(3)}, 2);
    ASSERT_TRUE(joined.patch);
    EXPECT_EQ(joined.patch->offset, 2000u);
    EXPECT_EQ(Number(joined.patch->bytes, kFields, 4), 3u);
}

TEST(JoinedAudioHeader, VbriJoin) {
    const std::string vbri = test::VbriFrame(4, 1, 2, 1, std::string(8, '\0'));
    const std::string audio = test::MpegFrames(6);
    const test::Joined joined = test::JoinAndPatch({vbri + audio, kTag + audio}, 5);
    ASSERT_TRUE(joined.patch);
    const std::string& frame = joined.patch->bytes;
    EXPECT_EQ(joined.patch->offset, 0u);
    EXPECT_EQ(Number(frame, 46, 4), 522 + 2 * audio.size());
    EXPECT_EQ(Number(frame, 50, 4), 12u);
    EXPECT_EQ(Number(frame, 60, 2), 3u);  // 12 frames over 4 entries
    // Entry 0 runs from the header frame to frame 3; then three frames (one padded) each.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Number(frame, 62 + 2 * i, 2), i == 0 ? 522u + 1252 : 1252u) << i;
}

// Patch is a look at the state so far: the walk goes on as if it had not been asked.
TEST(JoinedAudioHeader, PatchMidwayChangesNothing) {
    const std::string first = kInfo + test::MpegFrames(3);
    const std::string second = test::MpegFrames(4) + test::MpegFrames(1).substr(0, 100);
    JoinedAudioHeader asked;
    JoinedAudioHeader plain;
    for (auto* header : {&asked, &plain}) {
        header->BeginSource();
        header->Observe(first);
        header->BeginSource();
        header->Observe(std::string_view(second).substr(0, 1000));
    }
    const auto midway = asked.Patch();
    ASSERT_TRUE(midway);
    EXPECT_EQ(Number(midway->bytes, kFields, 4), 5u);  // the frame cut at 1000 bytes is not whole
    for (auto* header : {&asked, &plain}) header->Observe(std::string_view(second).substr(1000));
    EXPECT_EQ(asked.Patch()->bytes, plain.Patch()->bytes);
    EXPECT_EQ(Number(asked.Patch()->bytes, kFields, 4), 7u);
}

// Damaged joins: bytes flipped, cut out or repeated anywhere. The patch, when there is one, is a
// frame-sized rewrite of the first frame, and nothing else of the output changes.
TEST(JoinedAudioHeader, AnyDamageLeavesTheRestAlone) {
    std::mt19937 random(21);
    const std::string clean = kTag + kInfo + test::MpegFrames(8);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> sources = {clean, clean, test::MpegFrames(5)};
        for (int damage = static_cast<int>(random() % 8); damage > 0; --damage) {
            std::string& source = sources[random() % sources.size()];
            if (source.empty()) continue;
            const std::size_t at = random() % source.size();
            switch (random() % 3) {
                case 0: source[at] = static_cast<char>(random()); break;
                case 1: source.erase(at, random() % 600); break;
                default: source.insert(at, source.substr(at, random() % 600));
            }
        }
        const test::Joined joined = test::JoinAndPatch(sources, static_cast<unsigned>(round));
        std::string copied;
        for (std::size_t i = 0; i < sources.size(); ++i) copied += test::CopiedPart(sources[i], i == 0);
        ASSERT_EQ(joined.bytes.size(), copied.size());
        if (!joined.patch) {
            ASSERT_EQ(joined.bytes, copied);
            continue;
        }
        const auto offset = joined.patch->offset;
        const auto size = joined.patch->bytes.size();
        ASSERT_EQ(static_cast<int>(size), MpegFrameHeader::Parse(reinterpret_cast<const unsigned char*>(copied.data() + offset))->FrameLength());
        ASSERT_EQ(joined.bytes.substr(0, offset), copied.substr(0, offset));
        ASSERT_EQ(joined.bytes.substr(offset + size), copied.substr(offset + size));
    }
}
