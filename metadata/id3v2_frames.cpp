// ID3v2 frame building: properties into AllTags, text and comment payloads, the frame block.
//
// Frame header by tag version (n = payload length):
//   2.2  ID(3)  size(3, n big-endian)                           payload
//   2.3  ID(4)  size(4, n big-endian, plain)      flags 00 00   payload
//   2.4  ID(4)  size(4, n synchsafe, 7 bits/byte) flags 00 00   payload
#include "metadata/audio_metadata.h"

#include "metadata/audio_picture_object.h"
#include "runtime/runtime_exception.h"
#include "runtime/text_functions.h"
#include "runtime/yield_hook.h"

namespace {

// BuildFrameBlock rejects any block whose running total reaches this limit, so the tag size always
// fits in a 28-bit synchsafe field.
constexpr std::uint64_t kMaxTagSize = 1u << 28;    // largest synchsafe size + 1
// A 2.2 payload must be smaller than this; 16,777,216 bytes is already rejected.
constexpr std::uint64_t kMaxV22Frame = 1u << 24;   // 24-bit frame size field

// A text cut to its first count characters (UTF-16 units for UTF-16, bytes for single-byte texts).
Text LeftChars(const Text& text, std::size_t count) {
    const std::string& bytes = text.Bytes();
    switch (text.Encoding()) {
        case TextEncoding::UTF8: return Text(LeftUTF8(bytes, count));
        // UTF-16 keeps two bytes per unit, so a count of 255 keeps at most 510 bytes.
        case TextEncoding::UTF16:
        case TextEncoding::UTF16BE: return Text::Encoded(bytes.substr(0, std::min(bytes.size(), 2 * count)), text.Encoding());
        default: return Text::Encoded(bytes.substr(0, std::min(bytes.size(), count)), text.Encoding());
    }
}

// A description as UTF-8: raw bytes that are not valid UTF-8 are taken as ISO-8859-1.
std::string DescriptionAsUTF8(const Text& description) {
    // Only a text with no encoding whose bytes are not valid UTF-8 is reinterpreted; for example,
    // the single byte E9 becomes C3 A9.
    if (description.Encoding() == TextEncoding::None && !IsValidUTF8(description.Bytes())) {
        return Latin1ToUTF8(description.Bytes());
    }
    return description.ToUTF8();
}

// Writes the low bytes of value, most significant first; for example, 300 with 3 bytes gives 00 01
// 2C.
void AppendBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// The number chosen here becomes the first byte of the result: 0 for ISO-8859-1, 1 for UTF-16
// after an FF FE mark, and 3 for UTF-8. Non-ID3 kinds and versions below 2 always get 0.
Text AudioMetaData::StringAsTagData(const Text& value) {
    int encoding = 0;
    if (MetaDataKind() == kKindID3 && TAGMajorVersion >= 2) {
        switch (value.Encoding()) {
            // UTF-8 text is stored as UTF-8 only from version 2.4 on; earlier versions get UTF-16
            // instead.
            case TextEncoding::UTF8: encoding = TAGMinorVersion >= 4 ? 3 : 1; break;
            case TextEncoding::UTF16:
            case TextEncoding::UTF16BE: encoding = 1; break;
            default: break;
        }
    }
    // Trimmed in a form where white space is single bytes; the choice above is made before.
    const bool wide = value.Encoding() == TextEncoding::UTF16 || value.Encoding() == TextEncoding::UTF16BE;
    const Text trimmed = wide ? Text(Trim(value.ToUTF8())) : Text::Encoded(Trim(value.Bytes()), value.Encoding());

    std::string out;
    switch (encoding) {
        case 1:
            // Two zero bytes end the UTF-16 text; for example, "Ab" gives 01 FF FE, then the text
            // units, then 00 00.
            out = "\x01\xFF\xFE" + UTF8ToUTF16(trimmed.ToUTF8(), false) + std::string(2, '\0');
            break;
        case 3:
            out = "\x03" + trimmed.ToUTF8() + std::string(1, '\0');
            break;
        default:
            // Both the default case and encoding 0 store ISO-8859-1 bytes followed by one zero
            // terminator.
            out = std::string(1, '\0') + trimmed.ConvertEncoding(TextEncoding::ISOLatin1).Bytes() + std::string(1, '\0');
            break;
    }
    return Text::Raw(out);
}

// For ID3v2 the payload is the encoding byte, a three-byte language, the terminated description
// and then the text; other kinds get the plain value.
Text AudioMetaData::AMLSOAsRAWData(const AudioMultiLanguageStringObject& object) {
    if (MetaDataKind() != kKindID3 || TAGMajorVersion <= 1) return object.value;
    const std::string text = StringAsTagData(object.value).Bytes();
    // The language is cut to 3 bytes and padded with X, so "en" becomes "enX" and an empty
    // language becomes "XXX".
    std::string language = object.Language.Bytes().substr(0, std::min<std::size_t>(3, object.Language.LenB()));
    language.resize(3, 'X');
    std::string description;
    // text always holds at least its encoding byte and a terminator, so text[0] exists. The
    // description follows that byte: UTF-16 for encodings 1 and 2, otherwise its raw bytes plus
    // one zero.
    if (text[0] == '\x01' || text[0] == '\x02') {
        description = "\xFF\xFE" + UTF8ToUTF16(DescriptionAsUTF8(object.Description), false) + std::string(2, '\0');
    } else {
        description = object.Description.Bytes() + std::string(1, '\0');
    }
    // For example, "Hi" in 2.3 with language "eng" and no description gives 00 'eng' 00 'Hi' 00.
    return Text::Raw(text.substr(0, 1) + language + description + text.substr(1));
}

void AudioMetaData::UpdateTagInfo(const Text& key, const Text& value) {
    if (!AllTags) AllTags = std::make_shared<Dictionary>();
    // An empty value removes the key, so a cleared property loses its frame on the next build.
    if (value.IsEmpty()) {
        if (AllTags->HasKey(key)) AllTags->Remove(key);
        return;
    }
    // Kind 1 stores tag-ready payloads; other kinds store the text cut to 255 characters.
    if (IntMetaDataKind == 1) {
        AllTags->SetValue(key, StringAsTagData(value));
    } else {
        AllTags->SetValue(key, LeftChars(value, 255));
    }
}

void AudioMetaData::SwapBytes(MemoryBlock& block) {
    std::string& bytes = block.MutableBytes();
    // Pairs start at index 1, so byte 0 stays in place: A B C D E becomes A C B E D.
    for (std::size_t i = 1; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

bool AudioMetaData::BuildFrameBlock(std::string& block) {
    if (!AllTags) AllTags = std::make_shared<Dictionary>();
    // Version 2.2 uses 3-letter IDs and 6-byte headers; minor 4 or above uses synchsafe frame
    // sizes.
    const bool v22 = TAGMinorVersion == 2;
    auto key = [v22](const char* v23, const char* v2) { return Text(v22 ? v2 : v23); };

    // Both zero removes the frame; a count of 0 writes the number alone, such as "3"; otherwise it
    // writes "3/12", or "0/5" when only the count is set.
    auto numberPair = [this](const Text& k, std::int32_t number, std::int32_t count) {
        if (number == 0 && count == 0) {
            if (AllTags->HasKey(k)) AllTags->Remove(k);
        } else if (count == 0) {
            UpdateTagInfo(k, Text(Format(number, "0")));
        } else {
            UpdateTagInfo(k, Text(Format(number, "0") + "/" + Format(count, "0")));
        }
    };
    // An empty list removes the key; otherwise each element becomes one payload in a Collection
    // stored under the key, and a null element throws.
    auto list = [this](const Text& k, const auto& items, auto payload) {
        if (items.empty()) {
            if (AllTags->HasKey(k)) AllTags->Remove(k);
            return;
        }
        auto frames = std::make_shared<Collection>();
        for (const auto& item : items) {
            if (!item) throw NilObjectException("AudioMetaData: Nil element in a list of " + k.ToUTF8());
            frames->Add(payload(*item));
            YieldToOthers();
        }
        AllTags->SetValue(k, frames);
    };
    auto comment = [this](const AudioMultiLanguageStringObject& m) { return AMLSOAsRAWData(m); };
    auto picture = [this](const AudioPictureObject& p) { return APOasRawData(p); };

    UpdateTagInfo(key("TIT2", "TT2"), Title);
    UpdateTagInfo(key("TPE1", "TP1"), Artist);
    UpdateTagInfo(key("TALB", "TAL"), Album);
    numberPair(key("TRCK", "TRK"), TrackNumber, TrackCount);
    // Year always has four digits, so Year 0 writes "0000" instead of removing the frame.
    UpdateTagInfo(v22 ? Text("TYE") : Text(TAGMinorVersion == 3 ? "TYER" : "TDRC"), Text(Format(Year, "0000")));
    list(key("COMM", "COM"), Comments, comment);
    if (v22) {
        UpdateTagInfo(Text("TCO"), Genre);
    } else {
        // A known genre is written as its number in parentheses, so Rock becomes "(17)"; an
        // unknown name is written as it is.
        const std::int32_t id = GenreID(Genre);
        UpdateTagInfo(Text("TCON"), id == 255 ? Genre : Text("(" + Str(id) + ")"));
    }
    UpdateTagInfo(key("TCOM", "TCM"), Composer);
    UpdateTagInfo(key("TENC", "TEN"), EncoderUsed);
    numberPair(key("TPOS", "TPA"), DiskNumber, DiskCount);
    UpdateTagInfo(key("TIT1", "TT1"), Grouping);
    list(key("APIC", "PIC"), artwork, picture);
    UpdateTagInfo(key("TPUB", "TPB"), Publisher);
    UpdateTagInfo(key("TCOP", "TCR"), Copyright);
    list(key("USLT", "ULT"), Lyrics, comment);

    // Frames in dictionary order. An entry whose key is not a frame ID of this version's
    // length (read from a tag of another version) is left out: its header would misalign
    // every frame after it.
    const std::size_t idLength = v22 ? 3 : 4;
    const std::size_t headerLength = v22 ? 6 : 10;
    // Visits each payload in dictionary order, with collection items indexed from 1, and stops as
    // soon as frame returns false.
    auto forEachFrame = [&](const auto& frame) {
        for (std::size_t i = 0; i < AllTags->Count(); ++i) {
            const Variant& k = AllTags->Key(i);
            const Variant& value = AllTags->Value(k);
            const std::string id = k.TextValue().Bytes();
            if (id.size() != idLength) continue;
            if (value.IsCollection()) {
                const auto& items = *value.CollectionValue();
                for (std::size_t j = 1; j <= items.Count(); ++j) {
                    if (!frame(id, items.Item(j).Bytes())) return false;
                }
            } else if (!frame(id, value.TextValue().Bytes())) {
                return false;
            }
        }
        return true;
    };

    std::uint64_t total = 0;
    // The first pass only adds up sizes, so nothing is built when a 2.2 payload or the whole block
    // is too large; one 10-byte 2.3 payload adds 20.
    const bool fits = forEachFrame([&](const std::string&, const std::string& payload) {
        total += headerLength + payload.size();
        return !(v22 && payload.size() >= kMaxV22Frame) && total < kMaxTagSize;
    });
    if (!fits) return false;

    block.clear();
    block.reserve(static_cast<std::size_t>(total));
    forEachFrame([&](const std::string& id, const std::string& payload) {
        // In 2.3 a 300-byte payload gets the size 00 00 01 2C; in 2.4 it gets the synchsafe 00 00
        // 02 2C.
        const auto size = static_cast<std::uint32_t>(payload.size());
        block += id;
        if (v22) {
            AppendBigEndian(block, size, 3);
        } else {
            // Frames are below 2^28 bytes here, so every 2.4 size has its synchsafe form.
            AppendBigEndian(block, TAGMinorVersion >= 4 ? static_cast<std::uint32_t>(AsSynchSafe(size)) : size, 4);
            // The two flag bytes are always zero.
            block += std::string(2, '\0');
        }
        block += payload;
        YieldToOthers();
        return true;
    });
    // The block holds frames only; WriteTo puts the 10-byte tag header in front of it.
    return true;
}
