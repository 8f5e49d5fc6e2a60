// MPEG audio frame header parsing and the frame sizes it implies.
#include "stitch/mpeg_frame_header.h"

namespace {

// kbit/s by bit-rate index 1..14; index 0 (free format) and 15 are refused.
constexpr int kMpeg1BitRates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // Layer III
};
constexpr int kLowSampleRateBitRates[3][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // Layers II and III
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr int kMpeg1SampleRates[3] = {44100, 48000, 32000};

// Unpadded frame lengths by version (MPEG-1, 2, 2.5), layer, bit-rate index and sample-rate index, so
// the walk divides nothing per frame. Layer I counts 4-byte slots; Layer III after MPEG-1 holds half
// the samples, so half the bytes per bit rate.
struct LengthTable {
    int lengths[3][3][15][3] = {};
};

constexpr LengthTable MakeLengthTable() {
    LengthTable table;
    for (int version = 0; version < 3; ++version) {
        for (int layer = 1; layer <= 3; ++layer) {
            for (int index = 1; index < 15; ++index) {
                for (int rateIndex = 0; rateIndex < 3; ++rateIndex) {
                    const int bitRate = 1000 * (version == 0 ? kMpeg1BitRates : kLowSampleRateBitRates)[layer - 1][index];
                    const int sampleRate = kMpeg1SampleRates[rateIndex] >> version;
                    const int factor = layer == 3 && version != 0 ? 72 : 144;
                    table.lengths[version][layer - 1][index][rateIndex] =
                        layer == 1 ? 12 * bitRate / sampleRate * 4 : factor * bitRate / sampleRate;
                }
            }
        }
    }
    return table;
}

constexpr LengthTable kLengths = MakeLengthTable();

}  // namespace

std::optional<MpegFrameHeader> MpegFrameHeader::Parse(const unsigned char* bytes) {
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return std::nullopt;
    const int versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    const int bitRateIndex = bytes[2] >> 4;
    const int sampleRateIndex = (bytes[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || sampleRateIndex == 3 ||
        (bytes[3] & 3) == 2) {
        return std::nullopt;
    }
    MpegFrameHeader header;
    header.version = versionBits == 3 ? Version::Mpeg1 : versionBits == 2 ? Version::Mpeg2 : Version::Mpeg25;
    header.layer = 4 - layerBits;
    const auto& rates = header.version == Version::Mpeg1 ? kMpeg1BitRates : kLowSampleRateBitRates;
    header.bitRateKbps = rates[header.layer - 1][bitRateIndex];
    const int versionIndex = static_cast<int>(header.version);
    header.sampleRate = kMpeg1SampleRates[sampleRateIndex] >> versionIndex;
    header.padded = (bytes[2] & 2) != 0;
    header.mono = (bytes[3] >> 6) == 3;
    header.crcProtected = (bytes[1] & 1) == 0;
    header.frameLength_ = kLengths.lengths[versionIndex][header.layer - 1][bitRateIndex][sampleRateIndex] +
                          (header.padded ? (header.layer == 1 ? 4 : 1) : 0);
    return header;
}

int MpegFrameHeader::SamplesPerFrame() const {
    if (layer == 1) return 384;
    return layer == 3 && version != Version::Mpeg1 ? 576 : 1152;
}

int MpegFrameHeader::SideInfoSize() const {
    if (version == Version::Mpeg1) return mono ? 17 : 32;
    return mono ? 9 : 17;
}

bool MpegFrameHeader::SameStream(const MpegFrameHeader& other) const {
    return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
}
