// The byte plan of one source.
#include "stitch/stitch_plan.h"

#include "metadata/audio_metadata.h"
#include "metadata/stream_magic.h"

namespace {

// APEv2 header and footer, little-endian: "APETAGEX", version(4), size(4: items and footer, not
// the header), item count(4), flags(4, bit 31: a header precedes the items, bit 29: this is the
// header), reserved(8). An item: value length(4), flags(4), key of printable ASCII, 0x00, value.
constexpr std::uint64_t kApeFooterSize = 32;
constexpr std::uint32_t kApeHasHeader = 0x80000000u;
constexpr std::uint32_t kApeIsHeader = 0x20000000u;
constexpr std::uint64_t kApeItemHeadSize = 8;
constexpr std::uint64_t kApeKeyStep = 32;

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Whether the items from begin to end are count well-formed items that fill them exactly. Reads
// the items' heads and keys and seeks over their values.
bool ApeItemsFill(BinaryStream& source, std::uint64_t begin, std::uint64_t end, std::uint32_t count) {
    // Each item takes at least its head and a key's 0x00.
    if (count > (end - begin) / (kApeItemHeadSize + 1)) return false;
    std::uint64_t at = begin;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (end - at < kApeItemHeadSize + 1) return false;
        source.SetPosition(at);
        const std::string head = source.Read(kApeItemHeadSize);
        if (head.size() != kApeItemHeadSize) return false;
        const std::uint64_t valueLength = LittleEndian32(head, 0);
        // The key: printable ASCII up to its 0x00, within the items; read a few bytes at a time.
        at += kApeItemHeadSize;
        for (bool ended = false; !ended;) {
            const std::string bytes = source.Read(std::min<std::uint64_t>(end - at, kApeKeyStep));
            if (bytes.empty()) return false;
            for (const char c : bytes) {
                ++at;
                if (c == '\0') {
                    ended = true;
                    break;
                }
                if (c < 0x20 || c > 0x7E) return false;
            }
        }
        if (valueLength > end - at) return false;
        at += valueLength;
    }
    return at == end;
}

// The length of an APE tag that ends at audioEnd and begins no earlier than audioStart; 0 when
// there is none or it does not hold together: a header that its footer announces must stand
// where the tag begins, and the items must be as many as the footer says and end at it.
std::uint64_t ApeTagSize(BinaryStream& source, std::uint64_t audioStart, std::uint64_t audioEnd) {
    if (audioEnd < audioStart || audioEnd - audioStart < kApeFooterSize) return 0;
    const std::uint64_t footerAt = audioEnd - kApeFooterSize;
    source.SetPosition(footerAt);
    const std::string footer = source.Read(kApeFooterSize);
    if (footer.size() != kApeFooterSize || !EqualsIgnoringCase(std::string_view(footer).substr(0, 8), "APETAGEX")) return 0;
    const std::uint64_t size = LittleEndian32(footer, 12);
    if (size < kApeFooterSize) return 0;
    const bool hasHeader = (LittleEndian32(footer, 20) & kApeHasHeader) != 0;
    const std::uint64_t whole = size + (hasHeader ? kApeFooterSize : 0);
    if (whole > audioEnd - audioStart) return 0;
    const std::uint64_t tagStart = audioEnd - whole;
    if (hasHeader) {
        source.SetPosition(tagStart);
        const std::string header = source.Read(kApeFooterSize);
        // The same version, size and item count, marked as the header.
        if (header.size() != kApeFooterSize || !EqualsIgnoringCase(std::string_view(header).substr(0, 8), "APETAGEX") ||
            header.compare(8, 12, footer, 8, 12) != 0 || (LittleEndian32(header, 20) & kApeIsHeader) == 0)
            return 0;
    }
    return ApeItemsFill(source, tagStart + (hasHeader ? kApeFooterSize : 0), footerAt, LittleEndian32(footer, 16)) ? whole
                                                                                                                   : 0;
}

}  // namespace

std::uint64_t JoinTagSize(std::string_view sizeBytes) {
    if (sizeBytes.size() < 4) return 0;
    auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(sizeBytes[i])); };
    return ((byte(0) & 0x7F) << 21) | ((byte(1) & 0x7F) << 14) | ((byte(2) & 0x7F) << 7) | byte(3);
}

SourcePlan PlanSource(bool first, std::int32_t kind, std::int32_t tagMajorVersion, BinaryStream& source) {
    const std::uint64_t length = source.Length();
    SourcePlan plan{0, length};
    // The audio begins after a leading ID3v2 tag and its footer. The first source keeps its tag,
    // which the tag step replaces, but no trailing tag may reach into it.
    std::uint64_t audioStart = 0;
    if (tagMajorVersion == 2 && MagicAt(source, 0, "ID3")) {
        const std::uint8_t version = source.ReadByte();
        source.ReadByte();
        const std::uint8_t flags = source.ReadByte();
        audioStart = 10 + JoinTagSize(source.Read(4));
        audioStart += ID3v2FooterSize(source, version, flags, audioStart);
    }
    if (!first) plan.start = audioStart;
    // An MP3 without any ID3 tag is of no kind the library knows; its APE tag goes all the same.
    if (kind == AudioMetaData::kKindID3 || kind == AudioMetaData::kKindNone) {
        // From the end inward, at most one of each: an APE tag, an ID3v1 record, then an APE tag
        // if none came last. The footer is looked for first, as an APE tag's text may hold "TAG"
        // 128 bytes before its end.
        const std::uint64_t lastApe = ApeTagSize(source, audioStart, plan.end);
        plan.end -= lastApe;
        if (plan.end >= audioStart + 128 && MagicAt(source, plan.end - 128, "TAG")) {
            plan.end -= 128;
            if (lastApe == 0) plan.end -= ApeTagSize(source, audioStart, plan.end);
        }
    }
    source.SetPosition(0);
    return plan;
}
