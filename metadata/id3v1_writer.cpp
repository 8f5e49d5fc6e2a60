// The 128-byte ID3v1.1 record as WriteTo writes it (layout beside the reader in id3v1_reader.cpp).
#include "metadata/audio_metadata.h"

#include "runtime/runtime_exception.h"
#include "runtime/text_functions.h"

namespace {

// ASCII text cut to the field or filled up with 00 bytes; a full field has no terminator.
std::string RecordField(const Text& text, std::size_t width) {
    std::string bytes = text.ConvertEncoding(TextEncoding::ASCII).Bytes();
    bytes.resize(width, '\0');
    return bytes;
}

}  // namespace

std::string AudioMetaData::ID3v1Record() {
    std::string record = "TAG";
    record += RecordField(Title, 30);
    record += RecordField(Artist, 30);
    record += RecordField(Album, 30);
    record += RecordField(Text(Str(Year)), 4);
    if (Comments.empty()) {
        record += std::string(28, '\0');
    } else {
        if (!Comments.front()) throw NilObjectException("AudioMetaData.Comments(0)");
        record += RecordField(Comments.front()->value, 28);
    }
    record += static_cast<char>((TrackNumber >> 8) & 0xFF);
    record += static_cast<char>(TrackNumber & 0xFF);
    record += static_cast<char>(GenreID(Genre) & 0xFF);
    return record;
}
