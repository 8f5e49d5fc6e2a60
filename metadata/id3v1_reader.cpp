// The 128-byte ID3v1.1 record: reading.
//
// Offset  Size  Field
//   0       3   "TAG"
//   3      30   title
//  33      30   artist
//  63      30   album
//  93       4   year, decimal digits
//  97      28   comment
// 125       2   track number, signed 16-bit big-endian (byte 125 is 0 in ID3v1.1)
// 127       1   genre number
#include "metadata/audio_metadata.h"

#include "runtime/text_functions.h"

namespace {

// ASCII field as UTF-8 with every NUL removed and surrounding white space trimmed.
Text RecordText(BinaryStream& stream, std::uint64_t size) {
    const std::string utf8 = stream.Read(size, TextEncoding::ASCII).ToUTF8();
    return Text(Trim(ReplaceAll(utf8, std::string_view("\0", 1), "")));
}

}  // namespace

void AudioMetaData::ReadID3v1Record(BinaryStream& stream) {
    stream.SetPosition(stream.Length() - 125);
    TAGMinorVersion = 1;
    Title = RecordText(stream, 30);
    Artist = RecordText(stream, 30);
    Album = RecordText(stream, 30);
    Year = ToInt32(CDbl(stream.Read(4, TextEncoding::ASCII).ToUTF8()));
    Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(RecordText(stream, 28), Text(), Text()));
    TrackNumber = stream.ReadInt16();
    Genre = GenreFromID(stream.ReadByte());
}
