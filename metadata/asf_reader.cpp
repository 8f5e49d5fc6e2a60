// ASF reading: the Header Object's objects, the content descriptions, the metadata library and
// the attribute names that map to properties.
#include "metadata/audio_metadata.h"

#include <cstdio>

#include "metadata/audio_picture_object.h"
#include "runtime/text_functions.h"

namespace {

constexpr const char* kContentDescription = "75B22633-668E-11CF-A6D9-00AA0062CE6C";
constexpr const char* kExtendedContentDescription = "D2D0A440-E307-11D2-97F0-00A0C95EA850";
constexpr const char* kHeaderExtension = "5FBF03B5-A92E-11CF-8EE3-00C00C205365";
constexpr const char* kMetadataLibrary = "44231C94-9498-49D1-A141-1D134E457054";

// Every object starts with a 16-byte GUID and a 64-bit size that counts these 24 bytes.
constexpr std::int32_t kObjectHeaderSize = 24;

// The object header at the stream: its GUID text and the low 32 bits of its size.
struct ObjectHeader {
    std::uint64_t start = 0;
    Text guid;
    std::int32_t size = 0;
};

bool Is(const Text& guid, const char* literal) { return SameText(guid, Text(literal)); }

std::string AttributeLine(const Text& name, std::int32_t type, const Text& value) {
    return "\"" + name.ToUTF8() + "\" (" + Str(type) + ") = \"" + LeftUTF8(value.ToUTF8(), 32) + "\"";
}

}  // namespace

// Entered after the Header Object's GUID: 64-bit size, 32-bit object count, two reserved bytes,
// then the objects. Damaged input ends the walk at the end of the file or at an object size
// below its own header; whatever was read before stays.
void AudioMetaData::ReadASFFile(BinaryStream& stream) {
    stream.LittleEndian = true;
    stream.ReadUInt64();
    const auto count = static_cast<std::int32_t>(stream.ReadUInt32());
    stream.SetPosition(stream.Position() + 2);

    for (std::int32_t i = 1; i <= count; ++i) {
        const std::uint64_t start = stream.Position();
        if (start + kObjectHeaderSize > stream.Length()) break;
        const Text guid = ReadGUID(stream);
        const auto size = static_cast<std::int32_t>(stream.ReadUInt64() & 0xFFFFFFFF);

        if (Is(guid, kContentDescription)) {
            if (DumpAllTags) Log("ASF_Content_Description_Object found");
            std::uint16_t lengths[5];
            for (auto& length : lengths) length = stream.ReadUInt16();
            Title = ReadWindowsUTF16String(stream, lengths[0]);
            Artist = ReadWindowsUTF16String(stream, lengths[1]);
            Copyright = ReadWindowsUTF16String(stream, lengths[2]);
            Comments.push_back(createAMLSO(ReadWindowsUTF16String(stream, lengths[3])));
            AllTags->SetValue(Text("Rating"), ReadWindowsUTF16String(stream, lengths[4]));
        } else if (Is(guid, kExtendedContentDescription)) {
            if (!ReadASFExtendedContentDescription(stream)) break;
        } else if (Is(guid, kHeaderExtension)) {
            if (!ReadASFHeaderExtension(stream)) break;
        } else {
            if (size < kObjectHeaderSize) break;
            stream.SetPosition(start + static_cast<std::uint64_t>(size));
        }
    }
}

// Count, then descriptors: 16-bit name length, name, 16-bit type, 16-bit value length, value.
// False when the file ended before the descriptors did.
bool AudioMetaData::ReadASFExtendedContentDescription(BinaryStream& stream) {
    const std::uint16_t count = stream.ReadUInt16();
    if (DumpAllTags) Log("ASF_Extended_Content_Description_Object found with " + Str(count) + " tags");
    for (std::uint32_t i = 1; i <= count; ++i) {
        if (stream.EndOfFile()) return false;
        const Text name = ReadWindowsUTF16String(stream, stream.ReadUInt16());
        const std::uint16_t type = stream.ReadUInt16();
        const std::uint16_t length = stream.ReadUInt16();
        const Text value = ReadASFValue(stream, type, length, false);
        AllTags->SetValue(name, value);
        if (DumpAllTags) Log(AttributeLine(name, type, value));
        ProcessASFTag(name, value);
    }
    return true;
}

// Reserved GUID, reserved 16-bit field, 32-bit data size, then nested objects up to the data's
// end. False when a nested object is damaged or the file ends inside the data.
bool AudioMetaData::ReadASFHeaderExtension(BinaryStream& stream) {
    if (DumpAllTags) Log("ASF_Header_Extension_Object Found");
    ReadGUID(stream);
    stream.ReadUInt16();
    const std::uint32_t dataSize = stream.ReadUInt32();
    const std::uint64_t end = stream.Position() + dataSize;

    while (stream.Position() < end) {
        const std::uint64_t start = stream.Position();
        if (start + kObjectHeaderSize > stream.Length()) return false;
        const Text guid = ReadGUID(stream);
        const auto size = static_cast<std::int32_t>(stream.ReadUInt64() & 0xFFFFFFFF);
        if (Is(guid, kMetadataLibrary)) {
            if (!ReadASFMetadataLibrary(stream)) return false;
        } else {
            if (size < kObjectHeaderSize) return false;
            stream.SetPosition(start + static_cast<std::uint64_t>(size));
        }
    }
    return true;
}

// Count, then records: language index, stream number, name length, data type (16-bit each),
// 32-bit data length, name, data. False when the file ended before the records did.
bool AudioMetaData::ReadASFMetadataLibrary(BinaryStream& stream) {
    const std::uint16_t count = stream.ReadUInt16();
    if (DumpAllTags) Log(">  ASF_Metadata_Library_Object found with " + Str(count) + " tags");
    for (std::uint32_t i = 1; i <= count; ++i) {
        if (stream.EndOfFile()) return false;
        stream.ReadUInt16();
        stream.ReadUInt16();
        const std::uint16_t nameLength = stream.ReadUInt16();
        const std::uint16_t type = stream.ReadUInt16();
        const std::uint32_t dataLength = stream.ReadUInt32();
        const Text name = ReadWindowsUTF16String(stream, nameLength);
        const Text value = ReadASFValue(stream, type, dataLength, true);
        AllTags->SetValue(name, value);
        if (DumpAllTags) Log(">  " + AttributeLine(name, type, value));
        ProcessASFTag(name, value);
    }
    return true;
}

// One value by its type: 0 UTF-16 text, 1 bytes, 2 BOOL (32-bit in a descriptor, 16-bit in a
// record), 3 DWORD, 4 QWORD, 5 WORD, 6 GUID; other types are skipped by their length.
Text AudioMetaData::ReadASFValue(BinaryStream& stream, std::int32_t type, std::uint64_t length, bool inRecord) {
    switch (type) {
        case 0: {
            // A length beyond the file reads what the file holds.
            const std::uint64_t available = stream.EndOfFile() ? 0 : stream.Length() - stream.Position();
            return ReadWindowsUTF16String(stream, static_cast<std::int32_t>(std::min(length, available)));
        }
        case 1: return stream.ReadShared(length);  // a picture shares these bytes
        case 2: return Text(Format(inRecord ? stream.ReadUInt16() : stream.ReadUInt32(), "0"));
        case 3: return Text(Format(stream.ReadUInt32(), "0"));
        case 4: {
            char digits[32];
            std::snprintf(digits, sizeof digits, "%.0f", static_cast<double>(stream.ReadUInt64()));
            return Text(std::string(digits));
        }
        case 5: return Text(Format(stream.ReadUInt16(), "0"));
        case 6: return ReadGUID(stream);
        default:
            stream.SetPosition(stream.Position() + length);
            return Text();
    }
}

// UTF-16LE bytes to UTF-8; one trailing 0x00 byte of the result (the terminator) is dropped.
Text AudioMetaData::ReadWindowsUTF16String(BinaryStream& stream, std::int32_t length) {
    if (length <= 0) return Text();
    std::string text = UTF16ToUTF8(stream.Read(static_cast<std::uint64_t>(length)), false);
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return Text(std::move(text));
}

void AudioMetaData::ProcessASFTag(const Text& name, const Text& value) {
    auto is = [&name](const char* literal) { return SameText(name, Text(literal)); };
    if (is("Title")) {
        Title = value;
    } else if (is("WM/AlbumTitle")) {
        Album = value;
    } else if (is("WM/AlbumArtist")) {
        // The Content Description's Author is the track's artist; the album artist only stands in.
        if (Artist.IsEmpty()) Artist = value;
    } else if (is("WM/Composer")) {
        Composer = value;
    } else if (is("WMFSDKVersion")) {
        EncoderUsed = value;
    } else if (is("WM/GenreID") || is("WM/Genre")) {
        Genre = value;
    } else if (is("WM/TrackNumber")) {
        TrackNumber = ToInt32(CDbl(value.ToUTF8()));
    } else if (is("WM/Year")) {
        Year = ToInt32(CDbl(value.ToUTF8()));
    } else if (is("WM/Publisher")) {
        Publisher = value;
    } else if (is("Copyright")) {
        Copyright = value;
    } else if (is("WM/Picture")) {
        artwork.push_back(createPicture(value));
    } else if (is("WM/Lyrics")) {
        Lyrics.push_back(createAMLSO(value));
    }
}
