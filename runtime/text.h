// Text values: bytes with an optional encoding label, and conversions between encodings.
#pragma once

#include <cstddef>
#include <memory>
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
    // The first size bytes of a buffer, as raw bytes that copies of the text and its parts
    // (PartB) share instead of copying them: for tag payloads, which can be megabytes of
    // picture data. The buffer must not change afterwards.
    static Text RawShared(std::shared_ptr<const char[]> bytes, std::size_t size);
    static Text Encoded(std::string bytes, TextEncoding encoding) { return Text(std::move(bytes), encoding); }

    // The bytes. Shared bytes are copied out of their buffer on first use (View does not copy).
    const std::string& Bytes() const;
    // The bytes, never copied; valid while this text lives unchanged.
    std::string_view View() const { return shared_ ? std::string_view(shared_.get() + offset_, size_) : bytes_; }
    TextEncoding Encoding() const { return encoding_; }
    bool IsEmpty() const { return View().empty(); }
    std::size_t LenB() const { return View().size(); }
    // Characters of the text in its encoding (bytes for raw texts).
    std::size_t Len() const;
    // count bytes from offset (fewer at the end), as raw bytes; of a shared text, without a copy.
    Text PartB(std::size_t offset, std::size_t count = std::string::npos) const;

    // The text as UTF-8 bytes; raw bytes are returned unchanged.
    std::string ToUTF8() const;
    // The same bytes with another label.
    Text DefineEncoding(TextEncoding encoding) const {
        Text relabelled = *this;
        relabelled.encoding_ = encoding;
        return relabelled;
    }
    // The same characters in another encoding. From a raw text the bytes are only relabelled.
    Text ConvertEncoding(TextEncoding encoding) const;

private:
    Text(std::string bytes, TextEncoding encoding) : bytes_(std::move(bytes)), encoding_(encoding) {}

    // The bytes are bytes_, or, while shared_ is set, size_ bytes of that buffer from offset_.
    // Bytes() copies shared bytes into bytes_; texts are used on one thread.
    mutable std::string bytes_;
    mutable std::shared_ptr<const char[]> shared_;
    std::size_t offset_ = 0;
    std::size_t size_ = 0;
    TextEncoding encoding_ = TextEncoding::UTF8;
};

// Equality as the framework compares texts: letter case is ignored (ASCII letters).
bool SameText(const Text& a, const Text& b);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string LowerASCII(std::string_view text);

// Conversions. Invalid or unmappable input becomes U+FFFD when decoding and '?' when encoding
// to a single-byte encoding.
bool IsValidUTF8(std::string_view bytes);
// The code point at utf8[i], advancing i past it. An invalid sequence (overlong, a surrogate, cut
// off) yields U+FFFD, advances one byte and sets valid to false.
char32_t NextCodePoint(std::string_view utf8, std::size_t& i, bool& valid);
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
