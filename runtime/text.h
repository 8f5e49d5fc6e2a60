// Text values: bytes with an optional encoding label, and conversions between encodings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class TextEncoding {
    None,       // raw bytes
    UTF8,
    ISOLatin1,  // ISO-8859-1
    UTF16,      // UTF-16 little-endian, no byte-order mark
    UTF16BE,
    MacRoman,
    ASCII,
};

class Text {
public:
    Text() = default;                                     // empty UTF-8 text
    Text(const char* utf8) : bytes_(utf8 ? utf8 : "") {}  // NOLINT: texts read like literals
    Text(std::string utf8) : bytes_(std::move(utf8)) {}   // NOLINT
    Text(std::string_view utf8) : bytes_(utf8) {}         // NOLINT

    static Text Raw(std::string bytes) { return Text(std::move(bytes), TextEncoding::None); }
    static Text Encoded(std::string bytes, TextEncoding encoding) { return Text(std::move(bytes), encoding); }

    const std::string& Bytes() const { return bytes_; }
    TextEncoding Encoding() const { return encoding_; }
    bool IsEmpty() const { return bytes_.empty(); }
    std::size_t LenB() const { return bytes_.size(); }
    // Characters of the text in its encoding (bytes for raw texts).
    std::size_t Len() const;

    // The text as UTF-8 bytes; raw bytes are returned unchanged.
    std::string ToUTF8() const;
    // The same bytes with another label.
    Text DefineEncoding(TextEncoding encoding) const { return Text(bytes_, encoding); }
    // The same characters in another encoding. From a raw text the bytes are only relabelled.
    Text ConvertEncoding(TextEncoding encoding) const;

private:
    Text(std::string bytes, TextEncoding encoding) : bytes_(std::move(bytes)), encoding_(encoding) {}

    std::string bytes_;
    TextEncoding encoding_ = TextEncoding::UTF8;
};

// Equality as the framework compares texts: letter case is ignored (ASCII letters).
bool SameText(const Text& a, const Text& b);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string LowerASCII(std::string_view text);

// Conversions. Invalid or unmappable input becomes U+FFFD when decoding and '?' when encoding
// to a single-byte encoding.
bool IsValidUTF8(std::string_view bytes);
std::size_t UTF8CharCount(std::string_view utf8);
// The first count characters of a UTF-8 text (all of it when shorter).
std::string LeftUTF8(std::string_view utf8, std::size_t count);
std::string Latin1ToUTF8(std::string_view bytes);
std::string UTF8ToLatin1(std::string_view utf8);
std::string MacRomanToUTF8(std::string_view bytes);
std::string UTF8ToMacRoman(std::string_view utf8);
std::string UTF16ToUTF8(std::string_view bytes, bool bigEndian);
std::string UTF8ToUTF16(std::string_view utf8, bool bigEndian);
// Invalid UTF-8 sequences replaced by U+FFFD.
std::string SanitizeUTF8(std::string_view bytes);
