// Xing/Info headers built byte by byte: where they sit, which fields they have, what a rewrite changes.
#include <gtest/gtest.h>

#include "stitch/crc16.h"
#include "stitch/xing_header.h"
#include "tests/support/byte_builders.h"

namespace {

// Ten frame starts, 417, 517, … 1317, built once and kept static because JoinedAudio holds only a
// pointer to them, which must stay valid while the tests run.
const FramePositionSamples& TenFramesOf100() {
    static const FramePositionSamples samples = [] {
        FramePositionSamples s;
        for (int i = 0; i < 10; ++i) s.Add(static_cast<std::uint64_t>(417 + 100 * i));
        return s;
    }();
    return samples;
}

}  // namespace

// Each case builds one first frame and checks whether Find accepts it; the side information ahead
// of the magic is 32 bytes for MPEG-1 stereo, 17 for MPEG-1 mono and MPEG-2 stereo, and 9 for
// MPEG-2 mono, so magic at any other offset must not be found.
TEST(XingHeader, FoundAfterTheSideInformation) {
    struct Case {
        const char* name;
        std::string frame;
        bool found;
        // What EndPadding() must give: the padding written in the extension, or nullopt when no
        // whole extension is read.
        std::optional<int> endPadding;
    };
    const std::string mpeg1 = test::MpegHeader(3, 1, 9, 0);
    const std::string mpeg1Mono = test::MpegHeader(3, 1, 9, 0, 0, 3);
    const std::string mpeg2 = test::MpegHeader(2, 1, 8, 0);
    const std::string mpeg2Mono = test::MpegHeader(2, 1, 8, 0, 0, 3);
    // MPEG-2 mono needs 4 header bytes, 9 side-information bytes, magic and flags (21 bytes); the
    // four named fields would need 112 more, so this frame cannot hold them.
    const std::string tiny = test::MpegHeader(2, 1, 1, 1, 0, 3);  // 24 bytes
    // "fields past the frame's end" keeps 120 bytes while its fields end at byte 129 (21 + 4 + 4 +
    // 100), so it is refused; the 160-byte frame holds the fields but not the 36-byte extension,
    // so it is found with no padding.
    const Case cases[] = {
        {"MPEG-1 stereo, all fields", test::XingFrame(mpeg1, 417, 32, "Xing", 15, test::XingExtension(576, 1000)), true, 1000},
        {"MPEG-1 mono, Info", test::XingFrame(mpeg1Mono, 417, 17, "Info", 15, test::XingExtension(576, 756)), true, 756},
        {"MPEG-2 stereo", test::XingFrame(mpeg2, 208, 17, "Xing", 15, test::XingExtension(576, 0)), true, 0},
        {"MPEG-2 mono", test::XingFrame(mpeg2Mono, 208, 9, "Xing", 15, test::XingExtension(1105, 4095)), true, 4095},
        {"frames and bytes only, extension after them", test::XingFrame(mpeg1, 417, 32, "Xing", 3, test::XingExtension(576, 12)), true, 12},
        {"no fields", test::XingFrame(mpeg1, 417, 32, "Info", 0), true, std::nullopt},
        {"no extension", test::XingFrame(mpeg1, 417, 32, "Xing", 15), true, std::nullopt},
        {"extension cut by the frame's end", test::XingFrame(mpeg2Mono, 160, 9, "Xing", 15, "LAME"), true, std::nullopt},
        {"fields past the frame's end", test::XingFrame(mpeg2Mono, 208, 9, "Xing", 15).substr(0, 120), false, std::nullopt},
        {"all four fields named in a 24-byte frame", test::MpegFrame(tiny, 24, std::string(9, '\0') + "Xing" + test::BigEndian(15, 4)), false, std::nullopt},
        {"magic where a stereo frame has it, in a mono frame", test::XingFrame(mpeg1Mono, 417, 32, "Xing", 15), false,
         std::nullopt},
        {"other magic", test::XingFrame(mpeg1, 417, 32, "Xinf", 15), false, std::nullopt},
        {"plain audio frame", test::MpegFrame(mpeg1, 417), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = MpegFrameHeader::Parse(reinterpret_cast<const unsigned char*>(c.frame.data()));
        // Every case must parse as a frame header, so only Find decides the outcome.
        ASSERT_TRUE(header);
        const auto xing = XingHeader::Find(c.frame, *header);
        // ASSERT rather than EXPECT, so a wrong result ends the case before the optional is used.
        ASSERT_EQ(xing.has_value(), c.found);
        if (xing) {
            EXPECT_EQ(xing->EndPadding(), c.endPadding);
        }
    }
}

TEST(XingHeader, RewriteChangesTheCountsTableAndExtensionOnly) {
    const std::string header = test::MpegHeader(3, 1, 9, 0);
    const std::string frame = test::XingFrame(header, 417, 32, "Info", 15, test::XingExtension(576, 756));
    const auto xing = XingHeader::Find(frame, *MpegFrameHeader::Parse(reinterpret_cast<const unsigned char*>(frame.data())));
    ASSERT_TRUE(xing);
    JoinedAudio audio;
    audio.frames = 10;
    // The header frame's 417 bytes plus 1000 bytes of audio.
    audio.bytes = 417 + 1000;
    audio.musicCrc = 0x1234;
    audio.endPadding = 300;
    audio.positions = &TenFramesOf100();
    const std::string out = xing->Rewrite(frame, audio);
    ASSERT_EQ(out.size(), frame.size());

    // 4 header bytes, 32 of side information, then magic and flags: the frame count starts at byte
    // 44.
    const std::size_t fields = 4 + 32 + 8;
    EXPECT_EQ(out.substr(fields, 8), test::BigEndian(10, 4) + test::BigEndian(1417, 4));
    // Entry i: the start of frame i/10 (its whole part) from the header frame, in 256ths of the bytes.
    for (int i = 0; i < 100; ++i) {
        // Integer division truncates: entry 0 is 256 * 417 / 1417 = 75, entry 99 is 256 * 1317 /
        // 1417 = 237.
        EXPECT_EQ(static_cast<unsigned char>(out[fields + 8 + i]), 256 * (417 + 100 * (i / 10)) / 1417) << i;
    }
    // After counts (8), table (100) and quality (4) the extension starts at byte 156.
    const std::size_t ext = fields + 8 + 100 + 4;
    // Nine bytes of encoder name and twelve more bytes put the 3-byte delay/padding field at 21;
    // the delay is the high 12 bits, the padding the low 12.
    EXPECT_EQ(out.substr(ext + 21, 3), test::BigEndian(576 << 12 | 300, 3));  // delay kept, padding replaced
    // The music length becomes the joined byte count (not the extension's 123456) and the music
    // CRC is replaced.
    EXPECT_EQ(out.substr(ext + 28, 6), test::BigEndian(1417, 4) + test::BigEndian(0x1234, 2));
    // The header CRC covers every byte before it in the rewritten frame, so it has to be computed
    // after the other fields are written.
    EXPECT_EQ(out.substr(ext + 34, 2), test::BigEndian(Crc16(std::string_view(out).substr(0, ext + 34)), 2));
    // Nothing else moved: the magic, the quality, the encoder fields, the rest of the frame.
    std::string unchanged = out;
    std::string original = frame;
    for (auto* bytes : {&unchanged, &original}) {
        // 108 bytes: the two counts and the 100-entry table; the later 8 bytes cover music length,
        // music CRC and header CRC.
        bytes->replace(fields, 108, 108, '\0');
        bytes->replace(ext + 21, 3, 3, '\0');
        bytes->replace(ext + 28, 8, 8, '\0');
    }
    EXPECT_EQ(unchanged, original);
}

TEST(XingHeader, RewriteWritesOnlyTheFieldsTheHeaderHas) {
    const std::string header = test::MpegHeader(3, 1, 9, 0);
    JoinedAudio audio;
    audio.frames = 10;
    // The frame count is set but must not be written, since this header's flags name only the byte
    // count.
    audio.bytes = 1417;
    audio.positions = &TenFramesOf100();
    // Byte count only: it sits where the frame count would, and nothing follows.
    const std::string bytesOnly = test::XingFrame(header, 417, 32, "Xing", 2);
    // Only the four header bytes are parsed, which is all Parse reads here.
    const auto xing = XingHeader::Find(bytesOnly, *MpegFrameHeader::Parse(reinterpret_cast<const unsigned char*>(header.data())));
    std::string expected = bytesOnly;
    // With flag 2 alone the byte count is the first field, at 44.
    expected.replace(44, 4, test::BigEndian(1417, 4));
    EXPECT_EQ(xing->Rewrite(bytesOnly, audio), expected);
    // Counts past 32 bits stop at the largest.
    audio.bytes = 5'000'000'000;
    // 5,000,000,000 exceeds 4,294,967,295, so the field holds all ones.
    expected.replace(44, 4, test::P("FF FF FF FF"));
    EXPECT_EQ(xing->Rewrite(bytesOnly, audio), expected);
}

// Entries are bytes 0 to 255: those of frames in the file's second half (128 up) and of a frame
// lying at the byte count's end (256, kept at 255) are written as unsigned bytes.
TEST(XingHeader, SeekTableEntriesAboveHalfAreWholeBytes) {
    const std::string header = test::MpegHeader(3, 1, 9, 0);
    // Flag 4 alone: the table is the first field, at byte 44.
    const std::string frame = test::XingFrame(header, 417, 32, "Xing", 4);
    const auto xing = XingHeader::Find(frame, *MpegFrameHeader::Parse(reinterpret_cast<const unsigned char*>(frame.data())));
    ASSERT_TRUE(xing);
    struct Case {
        const char* name;
        int lastEntry;       // frame 99 starts at 100 * lastEntry; frame i before it at 100 * (128 + i)
        int expectedLast;
    };
    const Case cases[] = {
        {"last frame in the last 256th", 255, 255},
        {"last frame at the end", 256, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePositionSamples positions;
        // Entry = 256 * offset / 25600 = offset / 100, so frames 0 to 98 give entries 128 to 226,
        // all above a signed byte's range.
        for (int i = 0; i < 99; ++i) positions.Add(static_cast<std::uint64_t>(100 * (128 + i)));
        // An offset of 25600 equals the byte count and gives entry 256, which no byte holds; 255
        // is expected.
        positions.Add(static_cast<std::uint64_t>(100 * c.lastEntry));
        JoinedAudio audio;
        audio.frames = 100;
        audio.bytes = 25600;  // entry = offset / 100
        audio.positions = &positions;
        const std::string out = xing->Rewrite(frame, audio);
        const std::size_t toc = 4 + 32 + 8;
        for (int i = 0; i < 99; ++i) EXPECT_EQ(static_cast<unsigned char>(out[toc + i]), 128 + i) << i;
        EXPECT_EQ(static_cast<unsigned char>(out[toc + 99]), c.expectedLast);
    }
}
