// ID3v2 text and comment payloads: decoding (TagDataAsString, readUTF16String, createAMLSO).
//
// Text payload:    encoding byte, text.
// Comment payload: encoding byte, 3-byte language, description + terminator, text.
// Encodings: 0 ISO-8859-1, 1 UTF-16 with byte-order mark, 2 UTF-16 big-endian, 3 UTF-8;
// any other byte is the first character of an ISO-8859-1 text.
#include "metadata/audio_metadata.h"

#include "runtime/text_functions.h"
#include "runtime/yield_hook.h"

namespace {

// Byte at offset; positions past the end read as 00.
std::uint8_t ByteAt(const std::string& bytes, std::size_t offset) {
    return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : 0;
}

// Bytes from offset up to the first 00 (or the end).
std::string UpToZero(const std::string& bytes, std::size_t offset) {
    if (offset >= bytes.size()) return {};
    const std::size_t end = bytes.find('\0', offset);
    return bytes.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
}

// Values separated by U+0000 joined with "/"; empty values (a closing terminator) are left out.
// A byte-order mark that opens a value (UTF-16 values each carry one) is dropped.
std::string JoinValues(const std::string& utf8) {
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string joined;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        YieldToOthers();
        std::size_t end = utf8.find('\0', start);
        if (end == std::string::npos) end = utf8.size();
        std::string_view value(utf8.data() + start, end - start);
        if (value.substr(0, kByteOrderMark.size()) == kByteOrderMark) value.remove_prefix(kByteOrderMark.size());
        if (!value.empty()) {
            if (!joined.empty()) joined += '/';
            joined += value;
        }
        start = end + 1;
    }
    return joined;
}

// Offset of the first two-byte unit 00 00 at from, from + 2, ... lying wholly inside bytes; npos if none.
std::size_t AlignedTerminator(const std::string& bytes, std::size_t from) {
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
        YieldToOthers();
        if (bytes[i] == '\0' && bytes[i + 1] == '\0') return i;
    }
    return std::string::npos;
}

}  // namespace

Text AudioMetaData::TagDataAsString(const Text& data) {
    const std::string& payload = data.Bytes();
    MemoryBlock block = MemoryBlock::FromBytes(payload + std::string(1, '\0'));
    const std::uint8_t e = block.Byte(0);
    const std::size_t n = payload.size();

    if ((e == 1 || e == 2) && n < 3) return Text();
    // A UTF-8 text of one character (03 33) is a text; only the encoding byte alone is empty.
    if (e == 3 && n < 2) return Text();
    if ((e == 0 || e >= 4) && n == 1) return Text();

    std::string utf8;
    switch (e) {
        case 0: utf8 = Latin1ToUTF8(UpToZero(block.Bytes(), 1)); break;
        case 1:
        case 2: utf8 = readUTF16String(block, 1).ToUTF8(); break;
        case 3: utf8 = SanitizeUTF8(std::string_view(payload).substr(1)); break;
        default: utf8 = Latin1ToUTF8(UpToZero(block.Bytes(), 0)); break;
    }
    // Trim first: white space before a terminator stays. Then each value between terminators
    // is kept and the values are joined ("Rock" 00 "Pop" gives Rock/Pop).
    return Text(JoinValues(Trim(utf8)));
}

Text AudioMetaData::readUTF16String(MemoryBlock& m, std::int32_t offset) {
    if (offset < 0) return Text();
    std::size_t p = static_cast<std::size_t>(offset);
    const std::size_t size = m.Size();
    if (size <= p + 2) return Text();
    const std::uint8_t b0 = m.Byte(p);
    const std::uint8_t b1 = m.Byte(p + 1);
    if (b0 == 0xFF && b1 == 0xFF) return Text();

    bool bigEndian = true;
    if (b0 == 0xFF && b1 == 0xFE) {
        bigEndian = false;
        p += 2;
    } else if (b0 == 0xFE && b1 == 0xFF) {
        p += 2;
    } else if (b0 == 0xFF) {
        bigEndian = false;
    }

    std::string& bytes = m.MutableBytes();
    std::string taken;
    for (std::size_t i = p; i + 1 < size; i += 2) {
        YieldToOthers();
        if (static_cast<std::uint8_t>(bytes[i]) == 0xFF && static_cast<std::uint8_t>(bytes[i + 1]) == 0xFF) break;
        if (bigEndian) std::swap(bytes[i], bytes[i + 1]);
        taken.append(bytes, i, 2);
    }
    if (taken.empty()) return Text();
    return Text::Encoded(std::move(taken), TextEncoding::UTF16);
}

std::shared_ptr<AudioMultiLanguageStringObject> AudioMetaData::createAMLSO(const Text& data) {
    auto object = std::make_shared<AudioMultiLanguageStringObject>();
    const std::int32_t kind = MetaDataKind();
    if (!((kind == 1 || kind == 4 || kind == 5) && TAGMajorVersion >= 2)) {
        object->value = data;
        return object;
    }

    const std::string& payload = data.Bytes();
    const std::string block = payload + std::string(2, '\0');
    const std::size_t n = payload.size();
    const std::uint8_t e = ByteAt(block, 0);
    object->Language = Text::Raw(std::string{static_cast<char>(ByteAt(block, 1)), static_cast<char>(ByteAt(block, 2)),
                                             static_cast<char>(ByteAt(block, 3))});

    std::size_t textStart = 0;
    bool utf16Description = false;
    if (e == 1 || e == 2) {
        // Current taggers end a UTF-16 description with an aligned 00 00 unit. The older layout
        // (raw bytes and one 00) shows as 00 and a byte-order mark at offset 4, or as no
        // aligned 00 00 unit inside the payload.
        const bool oldEmpty = ByteAt(block, 4) == 0 &&
                              ((ByteAt(block, 5) == 0xFF && ByteAt(block, 6) == 0xFE) ||
                               (ByteAt(block, 5) == 0xFE && ByteAt(block, 6) == 0xFF));
        const std::size_t unit = oldEmpty ? std::string::npos : AlignedTerminator(payload, 4);
        if (unit != std::string::npos) {
            utf16Description = true;
            std::string description = payload.substr(4, unit - 4);
            if (e == 2 && !description.empty()) {
                // Encoding 2 has no byte-order mark: big-endian unless one is present.
                const std::uint8_t d0 = ByteAt(description, 0);
                const std::uint8_t d1 = ByteAt(description, 1);
                if (!((d0 == 0xFF && d1 == 0xFE) || (d0 == 0xFE && d1 == 0xFF))) description = "\xFE\xFF" + description;
            }
            // readUTF16String needs one unit more than the text; the terminator serves.
            MemoryBlock descriptionBlock = MemoryBlock::FromBytes(description + std::string(2, '\0'));
            const std::string decoded = readUTF16String(descriptionBlock, 0).ToUTF8();
            object->Description = Text(ReplaceAll(decoded, std::string_view("\0", 1), ""));
            textStart = unit + 2;
        }
    }
    if (!utf16Description) {
        const std::string description = UpToZero(block, 4);
        object->Description = Text::Raw(description);
        textStart = 5 + description.size();
    }

    std::string text;
    if (textStart < n) text = payload.substr(textStart);
    object->value = TagDataAsString(Text::Raw(std::string(1, static_cast<char>(e)) + text));
    return object;
}
