// Picture payloads: reading (createPicture) and building (APOasRawData), side by side.
//
// ID3v2.2 "PIC":  encoding, image format code (3: "JPG"/"PNG"), picture type, description +
//                 terminator, picture data.
// ID3v2.3/4 "APIC": encoding, MIME type + 00, picture type, description + terminator, data.
//                 Terminator: 00 00 (aligned unit) for encodings 1 and 2, else one 00.
// ASF "WM/Picture" (little-endian): picture type, data length L (4), MIME type (UTF-16LE + 0000),
//                 description (UTF-16LE + 0000), data = the last L bytes.
// MPEG-4 "covr":  the picture data alone.
#include "metadata/audio_metadata.h"

#include "metadata/audio_picture_object.h"
#include "runtime/text_functions.h"
#include "runtime/yield_hook.h"

namespace {

std::uint8_t ByteAt(std::string_view bytes, std::size_t offset) {
    return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : 0;
}

// Bytes from offset up to the first 00; next is set past that 00 (or to the end when there is none).
std::string ZeroTerminated(std::string_view bytes, std::size_t offset, std::size_t& next) {
    if (offset >= bytes.size()) {
        next = bytes.size();
        return {};
    }
    const std::size_t end = bytes.find('\0', offset);
    if (end == std::string_view::npos) {
        next = bytes.size();
        return std::string(bytes.substr(offset));
    }
    next = end + 1;
    return std::string(bytes.substr(offset, end - offset));
}

// First aligned unit 00 00 at from, from + 2, ... lying wholly inside bytes; npos if none.
std::size_t AlignedTerminator(std::string_view bytes, std::size_t from) {
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
        YieldToOthers();
        if (bytes[i] == '\0' && bytes[i + 1] == '\0') return i;
    }
    return std::string_view::npos;
}

// The description field at s in the given encoding; sets the object's Description and returns
// the offset where the picture data starts.
std::size_t ReadDescription(std::string_view data, std::size_t s, std::uint8_t encoding, AudioPictureObject& picture) {
    std::size_t next = data.size();
    switch (encoding) {
        case 1: {
            // A byte-order mark (FF FE little-endian, anything else big-endian), skipped either way.
            const bool littleEndian = ByteAt(data, s) == 0xFF && ByteAt(data, s + 1) == 0xFE;
            const std::size_t unit = AlignedTerminator(data, s + 2);
            if (unit == std::string_view::npos) return s + 4;
            picture.Description = Text(UTF16ToUTF8(data.substr(s + 2, unit - s - 2), !littleEndian));
            return unit + 2;
        }
        case 2: {
            const std::size_t unit = AlignedTerminator(data, s);
            if (unit == std::string_view::npos) return s;
            picture.Description = Text(UTF16ToUTF8(data.substr(s, unit - s), true));
            return unit + 2;
        }
        case 3:
            picture.Description = Text(SanitizeUTF8(ZeroTerminated(data, s, next)));
            return next;
        default:
            picture.Description = Text(Latin1ToUTF8(ZeroTerminated(data, s, next)));
            return next;
    }
}

// The picture data is a part of the payload: both share one copy of the bytes.
void ReadPIC(const Text& payload, AudioPictureObject& picture) {
    const std::string_view data = payload.View();
    const std::string_view code = data.substr(1, 3);
    if (EqualsIgnoringCase(code, "PNG")) {
        picture.format = 2;
    } else if (EqualsIgnoringCase(code, "JPG")) {
        picture.format = 1;
    }
    picture.Type = ByteAt(data, 4);
    const std::uint8_t encoding = ByteAt(data, 0) == 1 ? 1 : 0;
    picture.RAWPictureData = payload.PartB(ReadDescription(data, 5, encoding, picture));
}

void ReadAPIC(const Text& payload, AudioPictureObject& picture) {
    const std::string_view data = payload.View();
    std::size_t next = 0;
    const std::string mime = ZeroTerminated(data, 1, next);
    if (EqualsIgnoringCase(mime, "image/png")) {
        picture.format = 2;
    } else if (EqualsIgnoringCase(mime, "image/jpeg")) {
        picture.format = 1;
    }
    const std::size_t m = mime.size();
    picture.Type = ByteAt(data, m + 2);
    picture.RAWPictureData = payload.PartB(ReadDescription(data, m + 3, ByteAt(data, 0), picture));
}

// UTF-16LE text at offset up to its 0000 unit; next is set past that unit.
std::string WideText(std::string_view data, std::size_t offset, std::size_t& next) {
    const std::size_t unit = AlignedTerminator(data, offset);
    const std::size_t end = unit == std::string_view::npos ? data.size() : unit;
    next = unit == std::string_view::npos ? data.size() : unit + 2;
    if (offset >= end) return {};
    return UTF16ToUTF8(data.substr(offset, (end - offset) & ~std::size_t{1}), false);
}

void ReadWMPicture(const Text& value, AudioPictureObject& picture) {
    const std::string_view data = value.View();
    picture.Type = ByteAt(data, 0);
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | ByteAt(data, 1 + static_cast<std::size_t>(i));
    // A length beyond the value leaves the data empty.
    if (data.size() >= 5 && length <= data.size()) picture.RAWPictureData = value.PartB(data.size() - length);
    std::size_t next = 0;
    const std::string mime = WideText(data, 5, next);
    if (EqualsIgnoringCase(mime, "image/JPEG")) {
        picture.format = 1;
    } else if (EqualsIgnoringCase(mime, "image/png")) {
        picture.format = 2;
    }
    picture.Description = Text(WideText(data, next, next));
}

}  // namespace

std::shared_ptr<AudioPictureObject> AudioMetaData::createPicture(const Text& data) {
    auto picture = std::make_shared<AudioPictureObject>(nullptr, Text(), 0);
    if (data.IsEmpty()) return picture;
    switch (MetaDataKind()) {
        case kKindID3:
        case kKindAIFF:
        case kKindWAV:
            if (TAGMinorVersion < 3) {
                ReadPIC(data, *picture);
            } else {
                ReadAPIC(data, *picture);
            }
            break;
        case kKindASF: ReadWMPicture(data, *picture); break;
        case kKindMPEG4: picture->RAWPictureData = data.PartB(0); break;
        default: break;
    }
    return picture;
}

Text AudioMetaData::APOasRawData(const AudioPictureObject& picture) {
    if (MetaDataKind() == kKindMPEG4) return picture.RAWPictureData.PartB(0);
    if (MetaDataKind() != kKindID3) return Text::Raw("");
    const std::string description = picture.Description.ConvertEncoding(TextEncoding::ISOLatin1).Bytes();
    std::string out(1, '\0');
    if (TAGMinorVersion < 3) {
        // Exactly three bytes: "JPG", "PNG", or "Unk" for any other format.
        out += (picture.formatAsString(1).Bytes() + "   ").substr(0, 3);
    } else {
        out += picture.formatAsString(2).Bytes();
        out += '\0';
    }
    out += static_cast<char>(picture.Type & 0xFF);
    out += description;
    out += '\0';
    out += picture.RAWPictureData.View();
    return Text::Raw(std::move(out));
}
