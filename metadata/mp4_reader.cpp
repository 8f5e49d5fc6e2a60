// MPEG-4 reading: the top-level atom walk, the "moov"/"udta"/"meta"/"ilst" containers and the item atoms.
#include "metadata/audio_metadata.h"

#include <algorithm>
#include <limits>

#include "metadata/audio_picture_object.h"
#include "runtime/text_functions.h"
#include "runtime/yield_hook.h"

namespace {

// Nested containers deeper than this are skipped by their size, so that crafted nesting
// cannot exhaust the stack of the thread that reads.
constexpr std::int32_t kMaxAtomDepth = 32;

bool NameIs(const Text& name, const char* literal) { return SameText(name, Text(literal)); }

bool NameIsAnyOf(const Text& name, std::initializer_list<const char*> literals) {
    for (const char* literal : literals) {
        if (NameIs(name, literal)) return true;
    }
    return false;
}

// Item body: 0 size of the "data" atom, 4 "data", 8 type code (version and flags),
// 12 locale, 16 the value. Fixed fields past the end of the bytes read count as zero bytes.
class ItemBody {
public:
    // The bytes are shared with the picture that a "covr" item becomes.
    explicit ItemBody(Text bytes) : bytes_(std::move(bytes)) {
        const std::string_view view = bytes_.View();
        padded_ = MemoryBlock::FromBytes(std::string(view.substr(0, std::min(view.size(), kFieldsEnd))) +
                                         std::string(kFieldsEnd, '\0'));
        padded_.LittleEndian = false;
    }
    std::int32_t Long(std::size_t offset) const { return padded_.Long(offset); }
    std::int16_t Short(std::size_t offset) const { return padded_.Short(offset); }
    bool HasDataAtom() const { return EqualsIgnoringCase(padded_.StringValue(4, 4), "data"); }
    // The bytes from offset up to the first zero byte or the end of the body.
    std::string CStringFrom(std::size_t offset) const {
        const std::string_view view = bytes_.View();
        if (offset >= view.size()) return {};
        const std::size_t zero = view.find('\0', offset);
        return std::string(view.substr(offset, zero == std::string_view::npos ? std::string_view::npos : zero - offset));
    }
    Text From(std::size_t offset) const { return bytes_.PartB(offset); }

private:
    static constexpr std::size_t kFieldsEnd = 24;
    Text bytes_;
    MemoryBlock padded_;
};

}  // namespace

void AudioMetaData::ReadMPEG4File(BinaryStream& stream) {
    stream.SetPosition(0);
    TAGMajorVersion = 2;
    const std::uint64_t length = stream.Length();

    // Atom header: 32-bit big-endian size (header included) and four type bytes; a size of 1
    // announces a 64-bit size after the type. "mdat" is skipped like any other atom, so a
    // "moov" written after the media data is still found.
    while (stream.Position() < length) {
        const std::uint64_t start = stream.Position();
        const std::int32_t size = stream.ReadLong();
        const std::string type = stream.Read(4);
        if (size < 0 || size == 0) break;

        std::uint64_t atomSize = static_cast<std::uint64_t>(size);
        if (size == 1) {
            atomSize = stream.ReadUInt64();
            // The header alone is 16 bytes; anything less (or a size that cannot be a file
            // position) would move the walk backwards or nowhere.
            if (atomSize < 16 || atomSize > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) break;
        }
        const std::uint64_t headerSize = stream.Position() - start;

        if (EqualsIgnoringCase(type, "moov") || EqualsIgnoringCase(type, "udta")) {
            // ReadQTAtom counts an 8-byte header into the size it is given.
            ReadQTAtom(stream, static_cast<double>(atomSize - headerSize + 8));
            if (stream.Position() <= start) break;
        } else {
            if (atomSize > std::numeric_limits<std::uint64_t>::max() - start) break;
            stream.SetPosition(start + atomSize);
        }
    }
}

void AudioMetaData::ReadQTAtom(BinaryStream& stream, double size, std::int32_t depth) {
    const double end = static_cast<double>(stream.Position()) + size - 8;

    while (end - static_cast<double>(stream.Position()) > 7 && !stream.EndOfFile()) {
        const std::uint64_t childStart = stream.Position();
        const std::int32_t childSize = stream.ReadInt32();
        // A size of 0 or less is passed over four bytes at a time (the version and flags of "meta").
        if (childSize > 0) {
            const Text name = stream.Read(4, TextEncoding::MacRoman).ConvertEncoding(TextEncoding::UTF8);
            if (NameIsAnyOf(name, {"udta", "meta", "ilst"}) && depth + 1 < kMaxAtomDepth) {
                ReadQTAtom(stream, childSize, depth + 1);
            } else if (NameIsAnyOf(name, {"udta", "meta", "ilst", "mvhd", "trak", "iods", "hdlr", "----"}) ||
                       childSize < 13) {
                stream.SetPosition(childStart + static_cast<std::uint64_t>(childSize));
            } else {
                ReadQTItem(stream, name, childSize);
            }
        }
        YieldToOthers();
    }
}

// One item atom whose 8-byte header has been read: its body, its value text, the item table.
void AudioMetaData::ReadQTItem(BinaryStream& stream, const Text& name, std::int32_t size) {
    // Only the bytes the file holds are read, whatever the declared size.
    const ItemBody body(stream.ReadShared(static_cast<std::uint64_t>(size) - 8));

    Text value;
    std::int64_t firstNumber = 0;
    std::int64_t secondNumber = 0;
    if (body.HasDataAtom()) {
        const std::int32_t typeCode = body.Long(8);
        if (typeCode == 1) value = Text::Raw(body.CStringFrom(16)).DefineEncoding(TextEncoding::UTF8);
        firstNumber = typeCode;
        secondNumber = std::int64_t{body.Long(0)} - 16;
    } else {
        // Older QuickTime text: 16-bit length, 16-bit language code, the text.
        value = Text::Raw(body.CStringFrom(4));
        firstNumber = body.Long(0);
        secondNumber = size - 16;
    }

    if (DumpAllTags) {
        Log("\"" + name.ToUTF8() + "\" (" + Str(firstNumber) + ") = \"" + LeftUTF8(value.ToUTF8(), 30) + "\" (" +
            Str(secondNumber) + ")");
    }

    if (NameIs(name, "\xC2\xA9" "aut")) {
        Artist = value;
    } else if (NameIs(name, "\xC2\xA9" "nam")) {
        Title = value;
    } else if (NameIs(name, "\xC2\xA9" "ART")) {
        Artist = value;
    } else if (NameIs(name, "\xC2\xA9" "alb")) {
        Album = value;
    } else if (NameIs(name, "\xC2\xA9" "grp")) {
        Grouping = value;
    } else if (NameIs(name, "disk")) {
        DiskNumber = body.Short(18);
        DiskCount = body.Short(20);
    } else if (NameIs(name, "trkn")) {
        TrackNumber = body.Short(18);
        TrackCount = body.Short(20);
    } else if (NameIs(name, "gnre")) {
        Genre = GenreFromID(body.Short(16) - 1);
    } else if (NameIs(name, "\xC2\xA9" "gen")) {
        Genre = value;
    } else if (NameIs(name, "\xC2\xA9" "day")) {
        Year = ToInt32(CDbl(value.Bytes()));
    } else if (NameIs(name, "\xC2\xA9" "wrt")) {
        Composer = value;
    } else if (NameIsAnyOf(name, {"\xC2\xA9" "cmt", "@inf", "desc"})) {
        Comments.push_back(createAMLSO(value));
    } else if (NameIs(name, "\xC2\xA9" "too")) {
        EncoderUsed = value;
    } else if (NameIs(name, "covr")) {
        artwork.push_back(createPicture(body.From(16)));
    } else if (NameIs(name, "cprt")) {
        Copyright = value;
    } else if (NameIs(name, "\xC2\xA9" "lyr")) {
        Lyrics.push_back(createAMLSO(value));
    }

    AllTags->SetValue(name, value);
}
