// The four-byte header of an MPEG-1/2/2.5 Layer I/II/III audio frame and the sizes it implies.
#pragma once

#include <cstdint>
#include <optional>

// Header bits, most significant first:
//   AAAAAAAA AAABBCCD EEEEFFGH IIJJKLMM
//   A sync (all ones), B version (00 2.5, 01 reserved, 10 MPEG-2, 11 MPEG-1), C layer (01 III, 10 II, 11 I),
//   D no CRC, E bit-rate index, F sample-rate index, G padding, H private, I channel mode (11 mono),
//   J mode extension, K copyright, L original, M emphasis (10 reserved).
struct MpegFrameHeader {
    enum class Version { Mpeg1, Mpeg2, Mpeg25 };

    // The header at bytes[0..3]; nullopt for anything a decoder would not take as a frame start:
    // no sync, a reserved version, layer, sample rate or emphasis, or the free (0) or bad (15) bit-rate index.
    static std::optional<MpegFrameHeader> Parse(const unsigned char* bytes);

    Version version = Version::Mpeg1;
    int layer = 3;
    int bitRateKbps = 0;
    int sampleRate = 0;
    bool padded = false;
    bool mono = false;
    bool crcProtected = false;

    // Whole frame, header included.
    int FrameLength() const { return frameLength_; }
    int SamplesPerFrame() const;
    // Layer III side information after the header (and its CRC): 17 or 32 bytes for MPEG-1, 9 or 17 after.
    // The Xing header sits this far after the four header bytes, whatever the layer and the CRC bit.
    int SideInfoSize() const;
    // Same version, layer and sample rate: the next frame of one stream.
    bool SameStream(const MpegFrameHeader& other) const;

private:
    int frameLength_ = 0;
};
