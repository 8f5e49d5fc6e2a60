// MPEG audio frame headers: fields, frame lengths and samples for each version and layer; refusals.
#include <gtest/gtest.h>

#include "stitch/mpeg_frame_header.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace {

using Version = MpegFrameHeader::Version;

std::optional<MpegFrameHeader> ParseBytes(const std::string& bytes) {
    return MpegFrameHeader::Parse(reinterpret_cast<const unsigned char*>(bytes.data()));
}

struct HeaderCase {
    std::string bytes;
    Version version;
    int layer, kbps, sampleRate, length, samples, sideInfo;
};

}  // namespace

// The frame lengths round down as the MPEG standard does. For example, 144 × 128000 / 44100 =
// 417.96 gives 417, and the padding flag adds one byte to make 418. For layer 1, (12 × 448000 /
// 32000 + 1) × 4 = 676. The side information is 32 bytes for MPEG-1 and 17 for MPEG-2 and 2.5;
// rows whose last argument is 3 halve that to 17 and 9.
TEST(MpegFrameHeader, FieldsAndSizes) {
    const HeaderCase cases[] = {
        {test::MpegHeader(3, 1, 9, 0), Version::Mpeg1, 3, 128, 44100, 417, 1152, 32},
        {test::MpegHeader(3, 1, 9, 0, 1), Version::Mpeg1, 3, 128, 44100, 418, 1152, 32},
        {test::MpegHeader(3, 1, 14, 1, 0, 3), Version::Mpeg1, 3, 320, 48000, 960, 1152, 17},
        {test::MpegHeader(3, 1, 1, 2), Version::Mpeg1, 3, 32, 32000, 144, 1152, 32},
        {test::MpegHeader(2, 1, 8, 0), Version::Mpeg2, 3, 64, 22050, 208, 576, 17},
        {test::MpegHeader(2, 1, 1, 1, 0, 3), Version::Mpeg2, 3, 8, 24000, 24, 576, 9},
        {test::MpegHeader(0, 1, 1, 2, 0, 3), Version::Mpeg25, 3, 8, 8000, 72, 576, 9},
        {test::MpegHeader(3, 2, 10, 1), Version::Mpeg1, 2, 192, 48000, 576, 1152, 32},
        {test::MpegHeader(2, 2, 14, 2), Version::Mpeg2, 2, 160, 16000, 1440, 1152, 17},
        {test::MpegHeader(0, 2, 14, 2, 1), Version::Mpeg25, 2, 160, 8000, 2881, 1152, 17},  // the longest frame
        {test::MpegHeader(3, 3, 14, 2, 1), Version::Mpeg1, 1, 448, 32000, 676, 384, 32},
        {test::MpegHeader(2, 3, 1, 1), Version::Mpeg2, 1, 32, 24000, 64, 384, 17},
    };
    for (const auto& c : cases) {
        // Labels any failure with the header's bytes in hex, so the row that failed can be told
        // apart.
        SCOPED_TRACE(test::HexOf(c.bytes));
        const auto header = ParseBytes(c.bytes);
        // ASSERT ends the test on a refused header, so the checks below never dereference an empty
        // optional.
        ASSERT_TRUE(header);
        EXPECT_EQ(header->version, c.version);
        EXPECT_EQ(header->layer, c.layer);
        EXPECT_EQ(header->bitRateKbps, c.kbps);
        EXPECT_EQ(header->sampleRate, c.sampleRate);
        EXPECT_EQ(header->FrameLength(), c.length);
        EXPECT_EQ(header->SamplesPerFrame(), c.samples);
        EXPECT_EQ(header->SideInfoSize(), c.sideInfo);
        // No row here clears the protection bit, so none of them may report a CRC.
        EXPECT_FALSE(header->crcProtected);
    }
}

TEST(MpegFrameHeader, CrcBitAndStreamIdentity) {
    std::string protectedHeader = test::MpegHeader(3, 1, 9, 0);
    // Clears the lowest bit of the second byte, the protection bit. In MPEG audio a zero there
    // means a CRC follows the header.
    protectedHeader[1] = static_cast<char>(protectedHeader[1] & 0xFE);
    EXPECT_TRUE(ParseBytes(protectedHeader)->crcProtected);

    // The cases show that SameStream ignores bit rate, padding and channel mode but tells apart
    // sample rate, layer and version.
    const auto a = *ParseBytes(test::MpegHeader(3, 1, 9, 0));
    EXPECT_TRUE(a.SameStream(*ParseBytes(test::MpegHeader(3, 1, 14, 0, 1, 3))));  // bit rate, padding, mode may vary
    EXPECT_FALSE(a.SameStream(*ParseBytes(test::MpegHeader(3, 1, 9, 1))));        // sample rate
    EXPECT_FALSE(a.SameStream(*ParseBytes(test::MpegHeader(3, 2, 9, 0))));        // layer
    EXPECT_FALSE(a.SameStream(*ParseBytes(test::MpegHeader(2, 1, 9, 0))));        // version
}

TEST(MpegFrameHeader, RefusesWhatNoDecoderTakesForAFrame) {
    std::string reservedEmphasis = test::MpegHeader(3, 1, 9, 0);
    // Sets the second-lowest bit of the fourth byte, which makes the emphasis field 2, a value the
    // standard reserves.
    reservedEmphasis[3] = static_cast<char>(reservedEmphasis[3] | 2);
    const std::string refused[] = {
        test::Bytes({0xFF, 0x1B, 0x90, 0x00}),  // sync cut short
        test::Bytes({0xFE, 0xFB, 0x90, 0x00}),
        test::MpegHeader(1, 1, 9, 0),           // reserved version
        test::MpegHeader(3, 0, 9, 0),           // reserved layer
        test::MpegHeader(3, 1, 0, 0),           // free format: no length to jump by
        test::MpegHeader(3, 1, 15, 0),          // bad bit rate
        test::MpegHeader(3, 1, 9, 3),           // reserved sample rate
        reservedEmphasis,
        test::Bytes({0xFF, 0xFF, 0xFF, 0xFF}),
    };
    // Parse must return an empty optional for each entry; the hex in the message shows which bytes
    // were accepted instead.
    for (const auto& bytes : refused) EXPECT_FALSE(ParseBytes(bytes)) << test::HexOf(bytes);
}
