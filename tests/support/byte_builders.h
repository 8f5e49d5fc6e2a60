// Byte builders for tests: numbers in either byte order, payload notation, and the layouts of
// ID3v2 tags, MPEG-4 atoms, WAV/AIFF chunks, ASF objects and MPEG audio frames, built byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

namespace test {

inline std::string BigEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
    return out;
}

inline std::string LittleEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
    return out;
}

// Payload bytes written as in the format's notes: hex bytes and 'quoted' ASCII, space separated.
// P("01 FF FE 'ab' 00") gives 01 FF FE 61 62 00.
inline std::string P(const std::string& notation) {
    std::istringstream in(notation);
    std::string token;
    std::string out;
    while (in >> token) {
        if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') {
            out += token.substr(1, token.size() - 2);
        } else if (token.size() == 2) {
            out += static_cast<char>(std::stoi(token, nullptr, 16));
        } else {
            throw std::invalid_argument("bad payload token " + token);
        }
    }
    return out;
}

// UTF-16LE of ASCII text, with a terminating NUL unit unless told otherwise.
inline std::string Wide(const std::string& ascii, bool terminated = true) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    if (terminated) out += std::string(2, '\0');
    return out;
}

// ID3v2: the four size bytes of a synchsafe number (seven bits each).
inline std::string Synchsafe(std::uint32_t value) {
    std::string out;
    for (int i = 3; i >= 0; --i) out += static_cast<char>((value >> (7 * i)) & 0x7F);
    return out;
}

// v2.2 frame: ID(3) size(3).
inline std::string Frame22(const std::string& id, const std::string& payload) {
    return id + BigEndian(payload.size(), 3) + payload;
}

// v2.3 frame: ID(4) size(4, plain) flags(2).
inline std::string Frame23(const std::string& id, const std::string& payload, int formatFlags = 0) {
    return id + BigEndian(payload.size(), 4) + std::string(1, '\0') + static_cast<char>(formatFlags) + payload;
}

// v2.4 frame: ID(4) size(4, synchsafe, or plain as old encoders wrote it) flags(2).
inline std::string Frame24(const std::string& id, const std::string& payload, int formatFlags = 0, bool synchsafe = true) {
    const auto size = static_cast<std::uint32_t>(payload.size());
    return id + (synchsafe ? Synchsafe(size) : BigEndian(size, 4)) + std::string(1, '\0') +
           static_cast<char>(formatFlags) + payload;
}

// The ten-byte tag header: "ID3", version, revision 0, flags, synchsafe size.
inline std::string TagHeader(int version, std::uint32_t size, int flags = 0) {
    return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) + Synchsafe(size);
}

// Header and body; the size field covers the body.
inline std::string Tag(int version, int flags, const std::string& body) {
    return TagHeader(version, static_cast<std::uint32_t>(body.size()), flags) + body;
}

// Each FF followed by 00 or a byte of 111xxxxx gains a 00.
inline std::string Unsynchronise(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        const auto c = static_cast<unsigned char>(bytes[i]);
        const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if (c == 0xFF && (i + 1 == bytes.size() || next == 0 || (next & 0xE0) == 0xE0)) out += '\0';
    }
    return out;
}

// The bytes after a leading ID3v2 tag (its synchsafe size; a footer is not looked for).
inline std::string AfterID3v2Tag(const std::string& bytes) {
    if (bytes.size() < 10 || bytes.compare(0, 3, "ID3") != 0) return bytes;
    std::uint64_t size = 0;
    for (std::size_t i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7F);
    return bytes.substr(static_cast<std::size_t>(std::min<std::uint64_t>(10 + size, bytes.size())));
}

// The 128-byte ID3v1 record with a title and every other field zero.
inline std::string ID3v1Record(const std::string& title) {
    std::string record = "TAG" + title;
    record.resize(128, '\0');
    return record;
}

// A v2.4 tag with the footer flag (0x10), then its 10-byte footer: "3DI" and the header's other fields.
inline std::string TagWithFooter(const std::string& body) {
    return Tag(4, 0x10, body) + "3DI" + TagHeader(4, static_cast<std::uint32_t>(body.size()), 0x10).substr(3);
}

// APEv2 item: value size(4 LE), flags(4 LE; 2 marks a binary value), key, 0x00, value.
inline std::string ApeItem(const std::string& key, const std::string& value, int flags = 0) {
    return LittleEndian(value.size(), 4) + LittleEndian(flags, 4) + key + '\0' + value;
}

// APEv2 header or footer: "APETAGEX", version 2000, size (items and footer), item count, flags
// (bit 31: the tag has a header, bit 29: this is the header), 8 reserved zero bytes.
inline std::string ApeHeaderOrFooter(std::uint64_t size, int count, bool hasHeader, bool isHeader) {
    const std::uint64_t flags = (hasHeader ? 0x80000000u : 0) | (isHeader ? 0x20000000u : 0);
    return "APETAGEX" + LittleEndian(2000, 4) + LittleEndian(size, 4) + LittleEndian(count, 4) + LittleEndian(flags, 4) +
           std::string(8, '\0');
}

// An APEv2 tag of the given items, with or without its 32-byte header.
inline std::string ApeTag(const std::string& items, int count, bool withHeader) {
    const std::uint64_t size = items.size() + 32;
    return (withHeader ? ApeHeaderOrFooter(size, count, true, true) : std::string()) + items +
           ApeHeaderOrFooter(size, count, withHeader, false);
}

// MPEG-4 atom: 32-bit big-endian size (header included), type, content.
inline std::string Atom(const std::string& type, const std::string& content) {
    return BigEndian(8 + content.size(), 4) + type + content;
}

// WAV chunk: id, 32-bit little-endian size, data, a pad byte after odd data.
inline std::string WavChunk(const std::string& id, const std::string& data) {
    return id + LittleEndian(data.size(), 4) + data + (data.size() % 2 ? std::string(1, '\0') : std::string());
}
// AIFF chunk: id, 32-bit big-endian size, data, and a pad byte after odd data when padded.
inline std::string AiffChunk(const std::string& id, const std::string& data, bool pad = true) {
    return id + BigEndian(data.size(), 4) + data + (pad && data.size() % 2 ? std::string(1, '\0') : std::string());
}
inline std::string Wav(const std::string& chunks, const std::string& formType = "WAVE") {
    return "RIFF" + LittleEndian(4 + chunks.size(), 4) + formType + chunks;
}
inline std::string Aiff(const std::string& chunks, const std::string& formType = "AIFF") {
    return "FORM" + BigEndian(4 + chunks.size(), 4) + formType + chunks;
}

// The 16 bytes of a GUID text: little-endian 32- and 16-bit groups, then eight bytes in order.
inline std::string AsfGuid(const std::string& text) {
    auto hex = [&](std::size_t at, std::size_t digits) { return std::stoull(text.substr(at, digits), nullptr, 16); };
    std::string out = LittleEndian(hex(0, 8), 4) + LittleEndian(hex(9, 4), 2) + LittleEndian(hex(14, 4), 2);
    for (std::size_t at : {19u, 21u, 24u, 26u, 28u, 30u, 32u, 34u}) out += static_cast<char>(hex(at, 2));
    return out;
}
// ASF object: GUID, 64-bit little-endian size (header included), content.
inline std::string AsfObject(const std::string& guidText, const std::string& content) {
    return AsfGuid(guidText) + LittleEndian(24 + content.size(), 8) + content;
}

// MPEG audio frame header without CRC: version bits (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5), layer bits
// (1 Layer III, 2 II, 3 I), bit-rate and sample-rate indexes, padding bit, channel mode (3 mono).
// MpegHeader(3, 1, 9, 0) is MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo: 417 bytes a frame.
inline std::string MpegHeader(int versionBits, int layerBits, int bitRateIndex, int sampleRateIndex, int padding = 0,
                              int channelMode = 0) {
    return std::string{static_cast<char>(0xFF), static_cast<char>(0xE0 | versionBits << 3 | layerBits << 1 | 1),
                       static_cast<char>(bitRateIndex << 4 | sampleRateIndex << 2 | padding << 1),
                       static_cast<char>(channelMode << 6)};
}

// A frame of length bytes: the header, then body, then fill bytes up to the length.
inline std::string MpegFrame(const std::string& header, std::size_t length, const std::string& body = "",
                             char fill = '\0') {
    std::string frame = header + body;
    if (frame.size() > length) throw std::invalid_argument("frame body longer than the frame");
    frame.resize(length, fill);
    return frame;
}

// count MPEG-1 Layer III frames of 128 kbit/s at 44.1 kHz, every third one padded (417, 417, 418, ...),
// their bodies filled with fill.
inline std::string MpegFrames(int count, char fill = '\x55') {
    std::string out;
    for (int i = 0; i < count; ++i) out += MpegFrame(MpegHeader(3, 1, 9, 0, i % 3 == 2), i % 3 == 2 ? 418 : 417, "", fill);
    return out;
}

// The Info/Xing header's encoder extension (36 bytes) with the given delay and end padding; a
// music length of 123456 and made-up CRCs.
inline std::string XingExtension(int delay, int padding) {
    return "LAME3.100" + P("01 9B 00 00 00 00 00 00 00 00 00 80") +
           BigEndian(static_cast<std::uint64_t>(delay) << 12 | static_cast<std::uint64_t>(padding), 3) +
           P("00 00 00 00") + BigEndian(123456, 4) + P("AB CD EF 01");
}

// A stream's first frame with a Xing/Info header: frame header, zero side information (sideInfo
// bytes), magic, flags, the fields the flags name (9 frames, 9999 bytes, a table of 7s, quality 57),
// then extra. Flags: 1 frame count, 2 byte count, 4 seek table, 8 quality.
inline std::string XingFrame(const std::string& header, std::size_t length, int sideInfo, const std::string& magic,
                             int flags, const std::string& extra = "") {
    std::string body = std::string(static_cast<std::size_t>(sideInfo), '\0') + magic + BigEndian(flags, 4);
    if (flags & 1) body += BigEndian(9, 4);
    if (flags & 2) body += BigEndian(9999, 4);
    if (flags & 4) body += std::string(100, '\x07');
    if (flags & 8) body += BigEndian(57, 4);
    return MpegFrame(header, length, body + extra);
}

// A 160 kbit/s 44.1 kHz stereo frame (522 bytes) with a VBRI header 32 bytes after the frame header:
// version 1, delay 0x480, quality 75, 12345 bytes, 67 frames, then the seek table's fields and table.
inline std::string VbriFrame(int entries, int scale, int entrySize, int perEntry, const std::string& table) {
    const std::string fields = "VBRI" + P("00 01 04 80 00 4B") + BigEndian(12345, 4) + BigEndian(67, 4) +
                               BigEndian(entries, 2) + BigEndian(scale, 2) + BigEndian(entrySize, 2) +
                               BigEndian(perEntry, 2);
    return MpegFrame(MpegHeader(3, 1, 10, 0), 522, std::string(32, '\0') + fields + table);
}

}  // namespace test
