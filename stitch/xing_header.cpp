// Xing/Info header layout, after the side information of the frame's first four bytes, big-endian:
//   "Xing" (variable bit rate) or "Info" (constant), 4 flag bytes, then the fields whose flag is set:
//   flag 1 frame count, 2 byte count, 4 the 100-byte seek table, 8 a quality number.
// What encoders here write (ffmpeg's libmp3lame and the lame tool): the frame count leaves the header
// frame out, the byte count runs from the header frame's first byte to the last frame's end (tags
// excluded), and seek table entry i is 256 * (start of the frame at i% of the frames, from the header
// frame) / byte count; frames count as equally long.
//
// The encoder extension follows the fields, 36 bytes:
//    0  9  encoder name and version          21  3  encoder delay, end padding: 12 bits each, samples
//    9  1  revision, VBR method              24  4  flags, gain, surround, preset
//   10  1  lowpass                           28  4  music length: the byte count again
//   11  4  peak amplitude                    32  2  music CRC: the bytes after the header frame
//   15  4  replay gains                      34  2  tag CRC: the header frame's bytes before it
//   19  2  flags, bit rate
// Both CRCs are CRC-16 with the reflected polynomial 0xA001 and initial value 0 (stitch/crc16.h).
#include "stitch/xing_header.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "stitch/big_endian.h"
#include "stitch/crc16.h"

namespace {

constexpr std::size_t kExtensionSize = 36;
constexpr std::size_t kTocSize = 100;

// The extension opens with the encoder's name: four printable characters, the first a letter.
bool LooksLikeExtension(std::string_view bytes) {
    const auto isLetter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    if (!isLetter(static_cast<unsigned char>(bytes[0]))) return false;
    return std::all_of(bytes.begin() + 1, bytes.begin() + 4, [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

std::optional<XingHeader> XingHeader::Find(std::string_view frame, const MpegFrameHeader& header) {
    const std::size_t magicAt = 4 + static_cast<std::size_t>(header.SideInfoSize());
    if (frame.size() < magicAt + 8) return std::nullopt;
    const std::string_view magic = frame.substr(magicAt, 4);
    if (magic != "Xing" && magic != "Info") return std::nullopt;
    const auto flags = ReadBigEndian(frame, magicAt + 4, 4);
    XingHeader xing;
    std::size_t at = magicAt + 8;
    if (flags & 1) xing.framesAt_ = std::exchange(at, at + 4);
    if (flags & 2) xing.bytesAt_ = std::exchange(at, at + 4);
    if (flags & 4) xing.tocAt_ = std::exchange(at, at + kTocSize);
    if (flags & 8) at += 4;
    if (at > frame.size()) return std::nullopt;
    if (frame.size() - at >= kExtensionSize && LooksLikeExtension(frame.substr(at))) {
        xing.extensionAt_ = at;
        xing.endPadding_ = static_cast<int>(ReadBigEndian(frame, at + 21, 3) & 0xFFF);
    }
    return xing;
}

std::string XingHeader::Rewrite(std::string frame, const JoinedAudio& audio) const {
    if (framesAt_ != kAbsent) WriteBigEndian(frame, framesAt_, Saturated32(audio.frames), 4);
    if (bytesAt_ != kAbsent) WriteBigEndian(frame, bytesAt_, Saturated32(audio.bytes), 4);
    if (tocAt_ != kAbsent && audio.bytes > 0) {
        for (std::size_t i = 0; i < kTocSize; ++i) {
            const auto index = static_cast<double>(audio.frames * i / kTocSize);
            const double offset = audio.positions->OffsetAt(index, audio.bytes);
            const double entry = std::floor(256.0 * offset / static_cast<double>(audio.bytes));
            // Through an unsigned byte: a char cannot hold 128 to 255.
            frame[tocAt_ + i] = static_cast<char>(static_cast<unsigned char>(std::clamp(entry, 0.0, 255.0)));
        }
    }
    if (extensionAt_ != kAbsent) {
        const auto delay = ReadBigEndian(frame, extensionAt_ + 21, 3) >> 12;
        const auto padding = static_cast<std::uint64_t>(std::clamp(audio.endPadding, 0, 0xFFF));
        WriteBigEndian(frame, extensionAt_ + 21, (delay << 12) | padding, 3);
        WriteBigEndian(frame, extensionAt_ + 28, Saturated32(audio.bytes), 4);
        WriteBigEndian(frame, extensionAt_ + 32, audio.musicCrc, 2);
        WriteBigEndian(frame, extensionAt_ + 34, Crc16(std::string_view(frame).substr(0, extensionAt_ + 34)), 2);
    }
    return frame;
}
