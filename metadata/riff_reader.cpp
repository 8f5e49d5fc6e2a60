// WAV and AIFF reading: the chunk walk, the embedded ID3v2 chunk and the AIFF text chunks.
#include "metadata/audio_metadata.h"

#include "runtime/text_functions.h"

namespace {

bool IdIs(const std::string& id, const char* literal) { return EqualsIgnoringCase(id, literal); }

}  // namespace

// File header: form id, 32-bit size (little-endian in WAV), form type "WAVE".
void AudioMetaData::ReadWAVFile(BinaryStream& stream) {
    stream.SetPosition(0);
    stream.LittleEndian = true;
    if (!IdIs(stream.Read(4), "RIFF")) {
        IntMetaDataKind = kKindNone;
        return;
    }
    stream.ReadLong();
    if (!IdIs(stream.Read(4), "WAVE")) {
        IntMetaDataKind = kKindNone;
        return;
    }
    ReadRIFFChunks(stream, false);
}

// File header: "FORM", 32-bit big-endian size, form type "AIFF" (AIFF-C is not read).
void AudioMetaData::ReadAIFFFile(BinaryStream& stream) {
    stream.SetPosition(0);
    stream.Read(4);
    stream.ReadLong();
    if (!IdIs(stream.Read(4), "AIFF")) {
        IntMetaDataKind = kKindNone;
        return;
    }
    ReadRIFFChunks(stream, true);
}

// Chunks: 4-byte id, 32-bit size in the stream's byte order (without header and pad byte), data,
// and a pad byte that is consumed when it is zero. Every pass moves on by at least 8 bytes.
void AudioMetaData::ReadRIFFChunks(BinaryStream& stream, bool aiff) {
    while (stream.Position() + 8 < stream.Length()) {
        const std::string id = stream.Read(4);
        const std::int32_t size = stream.ReadLong();
        if (size < 0) break;
        const std::uint64_t dataStart = stream.Position();
        if (DumpAllTags) Log(id + " @ " + Str(static_cast<std::int64_t>(dataStart)) + ", length:" + Str(size));

        if (IdIs(id, "id3 ")) {
            stream.Read(3);  // "ID3", not compared
            TAGMajorVersion = 2;
            const bool littleEndian = stream.LittleEndian;
            stream.LittleEndian = false;
            ReadID3Block(stream);
            stream.LittleEndian = littleEndian;
        } else if (aiff && IdIs(id, "COMT")) {
            ReadAIFFComments(stream);
        } else if (aiff && IdIs(id, "NAME")) {
            Title = Text::Raw(stream.Read(static_cast<std::uint64_t>(size)));
        } else if (aiff && IdIs(id, "AUTH")) {
            Artist = Text::Raw(stream.Read(static_cast<std::uint64_t>(size)));
        } else if (aiff && IdIs(id, "(c) ")) {
            Copyright = Text::Raw(stream.Read(static_cast<std::uint64_t>(size)));
        } else if (aiff && IdIs(id, "ANNO")) {
            Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(
                Text::Raw(stream.Read(static_cast<std::uint64_t>(size))), Text(), Text()));
        }

        stream.SetPosition(dataStart + static_cast<std::uint64_t>(size));
        if (stream.ReadByte() != 0) stream.SetPosition(stream.Position() - 1);
    }
}

// "COMT": 16-bit count, then per comment a 32-bit time stamp, 16-bit marker id, 16-bit text
// length, the text and a pad byte after an odd length. The records are read without regard to
// the chunk's size; they stop at the end of the file, so a count larger than the file holds
// adds no empty comments.
void AudioMetaData::ReadAIFFComments(BinaryStream& stream) {
    const std::int16_t count = stream.ReadShort();
    if (DumpAllTags) Log("  " + Str(count) + " Annotations/Comments");
    for (std::int32_t i = 0; i < count && !stream.EndOfFile(); ++i) {
        stream.ReadLong();
        stream.ReadShort();
        const std::int16_t length = stream.ReadShort();
        const Text text = Text::Raw(length > 0 ? stream.Read(static_cast<std::uint64_t>(length)) : std::string());
        Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(text, Text(), Text()));
        if (DumpAllTags) Log("    \"" + text.Bytes() + "\" (" + Str(length) + ")");
        if (length % 2 != 0) stream.SetPosition(stream.Position() + 1);
    }
}
