// ID3v2 tag reading: header, extended header, unsynchronisation, the frame walk and the
// mapping of frames to properties.
//
// Tag header (10 bytes): "ID3", version, revision, flags, size (4 bytes, see AsInteger).
// Frame header: v2.2 ID(3) size(3, plain);  v2.3 ID(4) size(4, plain) flags(2);
//               v2.4 ID(4) size(4, synchsafe, or plain from old encoders) flags(2).
#include "metadata/audio_metadata.h"

#include <algorithm>

#include "metadata/audio_picture_object.h"
#include "runtime/text_functions.h"
#include "runtime/yield_hook.h"

namespace {

constexpr std::uint8_t kTagUnsynchronised = 0x80;
constexpr std::uint8_t kTagExtendedHeader = 0x40;

// v2.3 frame format flags (second flag byte).
constexpr std::uint8_t kV23Compressed = 0x80;
constexpr std::uint8_t kV23Encrypted = 0x40;
// v2.4 frame format flags (second flag byte).
constexpr std::uint8_t kV24Grouped = 0x40;
constexpr std::uint8_t kV24Compressed = 0x08;
constexpr std::uint8_t kV24Encrypted = 0x04;
constexpr std::uint8_t kV24Unsynchronised = 0x02;
constexpr std::uint8_t kV24DataLength = 0x01;

// The tag's bytes: read from the stream, or from a copy held in memory when the whole tag was
// unsynchronised. Reads past the end give short strings and zero numbers.
class TagSource {
public:
    explicit TagSource(BinaryStream& stream) : stream_(stream) {}
    void UseMemory(std::string bytes, std::uint64_t origin) {
        memory_ = std::move(bytes);
        origin_ = origin;
        inMemory_ = true;
        memoryPosition_ = 0;
    }
    std::uint64_t Position() const { return inMemory_ ? origin_ + memoryPosition_ : stream_.Position(); }
    std::uint64_t Length() const { return inMemory_ ? origin_ + memory_.size() : stream_.Length(); }
    void SetPosition(std::uint64_t position) {
        if (inMemory_) {
            memoryPosition_ = position < origin_ ? memory_.size() : position - origin_;
        } else {
            stream_.SetPosition(position);
        }
    }
    Text ReadShared(std::uint64_t count) {
        if (!inMemory_) return stream_.ReadShared(count);
        return Text::Raw(Read(count));
    }
    std::string Read(std::uint64_t count) {
        if (!inMemory_) return stream_.Read(count);
        if (memoryPosition_ >= memory_.size()) return {};
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count, memory_.size() - memoryPosition_));
        std::string out = memory_.substr(static_cast<std::size_t>(memoryPosition_), take);
        memoryPosition_ += take;
        return out;
    }

private:
    BinaryStream& stream_;
    std::string memory_;
    std::uint64_t origin_ = 0;
    std::uint64_t memoryPosition_ = 0;
    bool inMemory_ = false;
};

std::uint8_t ByteOf(std::string_view bytes, std::size_t i) {
    return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
}

std::uint32_t Plain(std::string_view bytes, std::size_t offset, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | ByteOf(bytes, offset + i);
    return value;
}

std::uint32_t Synchsafe(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 7) | (ByteOf(bytes, offset + i) & 0x7F);
    return value;
}

// Each FF 00 becomes FF.
std::string Resynchronise(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t start = 0;
    while (start < bytes.size()) {
        YieldToOthers();
        const std::size_t hit = bytes.find(std::string_view("\xFF\x00", 2), start);
        if (hit == std::string_view::npos) {
            out.append(bytes.substr(start));
            break;
        }
        out.append(bytes.substr(start, hit + 1 - start));
        start = hit + 2;
    }
    return out;
}

bool IsFrameIDCharacter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether only zero bytes lie from position to end.
bool OnlyZerosUpTo(TagSource& source, std::uint64_t position, std::uint64_t end) {
    constexpr std::uint64_t kStep = 64 * 1024;
    source.SetPosition(position);
    while (position < end) {
        const std::string bytes = source.Read(std::min(kStep, end - position));
        if (bytes.empty()) return true;
        if (bytes.find_first_not_of('\0') != std::string::npos) return false;
        position += bytes.size();
    }
    return true;
}

// Whether the v2.4 frames from first to the tag's end chain consistently with sizes read
// synchsafe (or plain): each next header carries an ID of four characters A-Z/0-9, or padding
// (zeros to the end) follows, or the tag ends exactly. frames counts the headers walked, to
// choose between two readings that both fail. Only the frame headers are read (and padding),
// so that the payloads are read once, by the frame walk.
bool WalksConsistently(TagSource& source, std::uint64_t first, std::uint64_t end, bool synchsafe, std::size_t& frames) {
    frames = 0;
    std::uint64_t position = first;
    while (true) {
        YieldToOthers();
        if (position == end) return true;
        source.SetPosition(position);
        const std::string header = source.Read(std::min<std::uint64_t>(10, end - position));
        const bool zeros = header.find_first_not_of('\0') == std::string::npos;
        if (zeros && OnlyZerosUpTo(source, position + header.size(), end)) return true;
        if (header.size() < 10) return false;
        for (std::size_t i = 0; i < 4; ++i) {
            if (!IsFrameIDCharacter(ByteOf(header, i))) return false;
        }
        const std::uint64_t size = synchsafe ? Synchsafe(header, 4) : Plain(header, 4, 4);
        ++frames;
        if (size > end - position - 10) return false;
        position += 10 + size;
    }
}

bool IsID(const Text& id, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (EqualsIgnoringCase(id.Bytes(), name)) return true;
    }
    return false;
}

std::int32_t NumberOf(const Text& text) { return ToInt32(CDbl(text.ToUTF8())); }

// "3/12": number and count; "7": the number only, the count keeps its value.
void ApplyNumberPair(const Text& text, std::int32_t& number, std::int32_t& count) {
    const std::string& utf8 = text.Bytes();
    if (utf8.find('/') == std::string::npos) {
        number = NumberOf(text);
        return;
    }
    number = NumberOf(Text(NthField(utf8, "/", 1)));
    count = NumberOf(Text(NthField(utf8, "/", 2)));
}

// The frame's first 32 bytes without 00 bytes, for the log.
std::string Printable(std::string_view payload) {
    return ReplaceAll(payload, std::string_view("\0", 1), "").substr(0, 32);
}

}  // namespace

std::int32_t AudioMetaData::AsInteger(const Text& data) {
    const std::string& bytes = data.Bytes();
    const std::uint32_t b0 = ByteOf(bytes, 0), b1 = ByteOf(bytes, 1), b2 = ByteOf(bytes, 2), b3 = ByteOf(bytes, 3);
    if (b0 == 0 && b1 == 0 && b2 == 0) return static_cast<std::int32_t>(b3);
    if (b0 > 127 || b1 > 127 || b2 > 127 || b3 > 127) {
        return static_cast<std::int32_t>((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
    }
    return static_cast<std::int32_t>(((b0 * 128 + b1) * 128 + b2) * 128 + b3);
}

void AudioMetaData::ReadID3Block(BinaryStream& stream) {
    TAGMinorVersion = stream.ReadByte();
    TAGBugVersion = stream.ReadByte();
    FileFlags = stream.ReadByte();
    const std::int32_t tagSize = AsInteger(Text::Raw(stream.Read(4)));
    const std::int64_t tagStart = static_cast<std::int64_t>(stream.Position());
    std::int64_t tagEnd = tagStart + tagSize;
    const std::int32_t version = TAGMinorVersion;
    const auto flags = static_cast<std::uint8_t>(FileFlags);

    if (DumpAllTags) {
        Log("ID3v2." + Str(TAGMinorVersion) + "." + Str(TAGBugVersion));
        Log("MetaDataLength: " + Str(tagSize));
        Log("File Flags: " + Str(FileFlags));
    }

    TagSource source(stream);
    // Versions 2.2 and 2.3 unsynchronise the whole tag after its header; the walk then runs
    // over the restored bytes, which end with the tag.
    if (version < 4 && (flags & kTagUnsynchronised) != 0 && tagSize > 0) {
        std::string restored = Resynchronise(stream.Read(static_cast<std::uint64_t>(tagSize)));
        tagEnd = tagStart + static_cast<std::int64_t>(restored.size());
        source.UseMemory(std::move(restored), static_cast<std::uint64_t>(tagStart));
    }
    if ((version == 3 || version == 4) && (flags & kTagExtendedHeader) != 0) {
        // v2.3: a plain size that excludes its own four bytes; v2.4: a synchsafe size that includes them.
        const std::string sizeBytes = source.Read(4);
        const std::uint64_t size = version == 3 ? Plain(sizeBytes, 0, 4) : Synchsafe(sizeBytes, 0);
        const std::uint64_t skip = version == 3 ? size : (size > 4 ? size - 4 : 0);
        source.SetPosition(source.Position() + std::min<std::uint64_t>(skip, source.Length()));
    }

    // v2.4 frame sizes: synchsafe as the standard says, or plain as some old encoders wrote them.
    bool synchsafeFrames = true;
    if (version == 4 && tagEnd > static_cast<std::int64_t>(source.Position())) {
        const std::uint64_t first = source.Position();
        const std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(tagEnd), source.Length());
        if (end > first) {
            std::size_t synchsafeFramesWalked = 0;
            std::size_t plainFramesWalked = 0;
            if (!WalksConsistently(source, first, end, true, synchsafeFramesWalked)) {
                const bool plainFits = WalksConsistently(source, first, end, false, plainFramesWalked);
                synchsafeFrames = !plainFits && synchsafeFramesWalked >= plainFramesWalked;
            }
            source.SetPosition(first);
        }
    }

    do {
        // Frame header.
        std::string id;
        std::int64_t frameSize = 0;
        std::uint8_t statusFlags = 0;
        std::uint8_t formatFlags = 0;
        std::string flagsText;
        if (version < 3) {
            id = source.Read(3);
            frameSize = Plain(source.Read(3), 0, 3);
        } else if (version <= 4) {
            id = source.Read(4);
            const std::string sizeBytes = source.Read(4);
            if (sizeBytes.size() == 4) {
                frameSize = version == 4 && synchsafeFrames ? static_cast<std::int64_t>(Synchsafe(sizeBytes, 0))
                                                            : static_cast<std::int32_t>(Plain(sizeBytes, 0, 4));
            }
            const std::string flagBytes = source.Read(2);
            statusFlags = ByteOf(flagBytes, 0);
            formatFlags = ByteOf(flagBytes, 1);
            flagsText = Str(statusFlags) + "|" + Str(formatFlags);
        } else {
            id = source.Read(4);
            const std::string flagBytes = source.Read(2);
            flagsText = Str(ByteOf(flagBytes, 0)) + "|" + Str(ByteOf(flagBytes, 1));
        }
        if (frameSize < 1) break;

        // AllTags and a picture read from the payload share its bytes.
        Text data = source.ReadShared(static_cast<std::uint64_t>(frameSize));
        if (DumpAllTags) {
            Log("\"" + id + "\" (len: " + Str(frameSize) + " flags: " + flagsText +
                " encoding: " + Str(ByteOf(data.View(), 0)) + ") = \"" + Printable(data.View()) + "\"");
        }

        // Compressed or encrypted frames are kept as read and set no property.
        bool opaque = false;
        if (version == 3) {
            opaque = (formatFlags & (kV23Compressed | kV23Encrypted)) != 0;
        } else if (version == 4) {
            opaque = (formatFlags & (kV24Compressed | kV24Encrypted)) != 0;
            if (!opaque) {
                std::size_t skip = 0;
                if ((formatFlags & kV24Grouped) != 0) skip += 1;
                if ((formatFlags & kV24DataLength) != 0) skip += 4;
                if (skip > 0) data = data.PartB(skip);
                if ((formatFlags & kV24Unsynchronised) != 0 || (flags & kTagUnsynchronised) != 0) {
                    data = Text::Raw(Resynchronise(data.View()));
                }
            }
        }

        const Text idText = Text::Raw(id);
        AllTags->SetValue(idText, data);

        if (!opaque) {
            if (IsID(idText, {"TT2", "TIT2"})) {
                Title = TagDataAsString(data);
            } else if (IsID(idText, {"TP1", "TPE1"})) {
                Artist = TagDataAsString(data);
            } else if (IsID(idText, {"TAL", "TALB"})) {
                Album = TagDataAsString(data);
            } else if (IsID(idText, {"TRK", "TRCK"})) {
                ApplyNumberPair(TagDataAsString(data), TrackNumber, TrackCount);
            } else if (IsID(idText, {"TYE", "TYER", "TDRC"})) {
                Year = NumberOf(TagDataAsString(data));
            } else if (IsID(idText, {"COM", "COMM"})) {
                Comments.push_back(createAMLSO(data));
            } else if (IsID(idText, {"TCO", "TCON"})) {
                const Text text = TagDataAsString(data);
                const std::string& utf8 = text.Bytes();
                if (utf8.size() >= 2 && utf8.front() == '(' && utf8.back() == ')') {
                    Genre = GenreFromID(NumberOf(Text(utf8.substr(1, utf8.size() - 2))));
                } else {
                    Genre = text;
                }
            } else if (IsID(idText, {"TCM", "TCOM"})) {
                Composer = TagDataAsString(data);
            } else if (IsID(idText, {"TEN", "TENC", "TSSE"})) {
                EncoderUsed = TagDataAsString(data);
            } else if (IsID(idText, {"TPA", "TPOS"})) {
                ApplyNumberPair(TagDataAsString(data), DiskNumber, DiskCount);
            } else if (IsID(idText, {"TT1", "TIT1"})) {
                Grouping = TagDataAsString(data);
            } else if (IsID(idText, {"ID3"})) {
                break;
            } else if (IsID(idText, {"PIC", "APIC"})) {
                artwork.push_back(createPicture(data));
            } else if (IsID(idText, {"TPUB", "TPB"})) {
                Publisher = TagDataAsString(data);
            } else if (IsID(idText, {"TCR", "TCOP"})) {
                Copyright = TagDataAsString(data);
            } else if (IsID(idText, {"USLT", "ULT"})) {
                Lyrics.push_back(createAMLSO(data));
            } else if (IsID(idText, {"TPE4", "TP4"})) {
                ModifiedBy = TagDataAsString(data);
            } else if (IsID(idText, {"TBPM", "TBP"})) {
                BeatsPerMInute = NumberOf(TagDataAsString(data));
            }
        }

        YieldToOthers();
        const auto position = static_cast<std::int64_t>(source.Position());
        if (source.Position() >= source.Length() || position >= tagEnd) break;
    } while (true);
}
