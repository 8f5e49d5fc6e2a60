// VBRI header layout, 32 bytes after the frame's four header bytes, big-endian:
//    0  4  "VBRI"                  14  4  frame count
//    4  2  version                 18  2  seek table entries (E)
//    6  2  encoder delay           20  2  scale: an entry counts bytes / scale
//    8  2  quality                 22  2  entry size, 1 to 4 bytes
//   10  4  byte count              24  2  frames per entry (F)
//   26  E entries: entry i is the size of frames i*F to (i+1)*F, scaled.
// As for the Xing header, the counts here leave the header frame out of the frames and keep it in the
// bytes; entry 0 starts at the header frame, so the entries add up to the byte count.
#include "stitch/vbri_header.h"

#include <algorithm>
#include <cmath>

#include "stitch/big_endian.h"

namespace {

constexpr std::size_t kAt = 4 + 32;
constexpr std::size_t kTableAt = kAt + 26;

}  // namespace

std::optional<VbriHeader> VbriHeader::Find(std::string_view frame) {
    if (frame.size() < kTableAt || frame.substr(kAt, 4) != "VBRI") return std::nullopt;
    VbriHeader vbri;
    const auto entries = ReadBigEndian(frame, kAt + 18, 2);
    const auto scale = ReadBigEndian(frame, kAt + 20, 2);
    const auto entrySize = ReadBigEndian(frame, kAt + 22, 2);
    if (entries > 0 && scale > 0 && entrySize >= 1 && entrySize <= 4 &&
        entries * entrySize <= frame.size() - kTableAt) {
        vbri.entries_ = entries;
        vbri.entrySize_ = static_cast<int>(entrySize);
        vbri.scale_ = static_cast<unsigned>(scale);
    }
    return vbri;
}

std::string VbriHeader::Rewrite(std::string frame, const JoinedAudio& audio) const {
    WriteBigEndian(frame, kAt + 10, Saturated32(audio.bytes), 4);
    WriteBigEndian(frame, kAt + 14, Saturated32(audio.frames), 4);
    if (entries_ == 0) return frame;

    const std::uint64_t perEntry = std::clamp<std::uint64_t>((audio.frames + entries_ - 1) / entries_, 1, 0xFFFF);
    const auto boundary = [&](std::size_t i) {
        return i == 0 ? 0.0 : audio.positions->OffsetAt(static_cast<double>(i * perEntry), audio.bytes);
    };
    // The largest entry decides the scale; rounding the running total keeps the sum exact.
    double largest = 0;
    for (std::size_t i = 0; i < entries_; ++i) largest = std::max(largest, boundary(i + 1) - boundary(i));
    const double maxEntry = std::ldexp(1.0, 8 * entrySize_) - 1;
    const double scale = std::clamp(std::ceil(largest / maxEntry), static_cast<double>(scale_), 65535.0);
    WriteBigEndian(frame, kAt + 20, static_cast<std::uint64_t>(scale), 2);
    WriteBigEndian(frame, kAt + 24, perEntry, 2);
    for (std::size_t i = 0; i < entries_; ++i) {
        const double entry = std::round(boundary(i + 1) / scale) - std::round(boundary(i) / scale);
        WriteBigEndian(frame, kTableAt + i * entrySize_, static_cast<std::uint64_t>(std::clamp(entry, 0.0, maxEntry)),
                       entrySize_);
    }
    return frame;
}
