// Text conversions between UTF-8, ISO-8859-1, MacRoman and UTF-16.
#include "runtime/text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Substituted for each byte or unit that cannot be decoded; encoding it to Latin-1 or MacRoman
// later gives '?'.
constexpr char32_t kReplacement = 0xFFFD;

// Writes c as one to four UTF-8 bytes by range; every caller here passes at most U+10FFFF. U+00E9
// gives 0xC3 0xA9 (0xC0|0x03, 0x80|0x29).
void AppendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// MacRoman 0x80..0xFF.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

}  // namespace

// Precondition: i < s.size(). Each failure advances i by one byte only, so decoding resumes at the
// next byte, and a cut-off sequence of n bytes yields n replacement characters.
char32_t NextCodePoint(std::string_view s, std::size_t& i, bool& valid) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    valid = true;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // extra is the number of continuation bytes, c starts as the lead byte's payload bits, and
    // minimum is the smallest value that needs this length, used to reject overlong forms.
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1; c = b0 & 0x1F; minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2; c = b0 & 0x0F; minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3; c = b0 & 0x07; minimum = 0x10000;
    } else {
        // Bytes 0x80..0xBF (a stray continuation byte) and 0xF8..0xFF start no sequence.
        ++i;
        valid = false;
        return kReplacement;
    }
    // The last continuation byte sits at i + extra, so that index must lie inside s.
    if (i + extra >= s.size()) {
        ++i;
        valid = false;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Each following byte must be 10xxxxxx; its low six bits are shifted in, so E2 82 AC gives
        // (0x2 << 12) | (0x02 << 6) | 0x2C = 0x20AC.
        if ((b & 0xC0) != 0x80) {
            ++i;
            valid = false;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values past
    // U+10FFFF and UTF-16 surrogate halves.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        valid = false;
        return kReplacement;
    }
    i += extra + 1;
    return c;
}

// Stops at the first invalid sequence; an empty input is valid.
bool IsValidUTF8(std::string_view bytes) {
    std::size_t i = 0;
    bool valid = true;
    while (i < bytes.size()) {
        NextCodePoint(bytes, i, valid);
        if (!valid) return false;
    }
    return true;
}

// Valid sequences are re-encoded unchanged, so valid input comes back byte for byte; each invalid
// byte becomes the three bytes EF BF BD, and the result can be longer than the input.
std::string SanitizeUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    bool valid = true;
    while (i < bytes.size()) AppendUTF8(out, NextCodePoint(bytes, i, valid));
    return out;
}

// Counts code points, not bytes; each invalid byte counts as one character, as many as
// SanitizeUTF8 would write.
std::size_t UTF8CharCount(std::string_view utf8) {
    std::size_t count = 0;
    std::size_t i = 0;
    bool valid = true;
    while (i < utf8.size()) {
        NextCodePoint(utf8, i, valid);
        ++count;
    }
    return count;
}

std::string LeftUTF8(std::string_view utf8, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < utf8.size(); ++i) {
        // Any byte that is not 10xxxxxx counts as a lead byte, and the cut falls at the lead byte
        // of character count + 1, so it never splits a sequence: count 2 in "aéb" (61 C3 A9 62)
        // stops at index 3 and gives "aé"; count 0 gives an empty string.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && seen++ == count) break;
    }
    return std::string(utf8.substr(0, i));
}

std::string Latin1ToUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Each byte is the code point of the same value, so 0xE9 becomes U+00E9 (C3 A9).
    for (char b : bytes) AppendUTF8(out, static_cast<unsigned char>(b));
    return out;
}

// Encodes UTF-8 into a single-byte encoding; toByte gives the byte of a character, or '?'.
template <typename ToByte>
std::string EncodeSingleByte(std::string_view utf8, ToByte toByte) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    // Each invalid UTF-8 byte reaches toByte as one U+FFFD, so it yields exactly one output byte.
    bool valid = true;
    while (i < utf8.size()) out += toByte(NextCodePoint(utf8, i, valid));
    return out;
}

std::string UTF8ToLatin1(std::string_view utf8) {
    // Code points up to U+00FF map to the byte of the same value; any other, U+FFFD included,
    // becomes '?'.
    return EncodeSingleByte(utf8, [](char32_t c) { return c < 0x100 ? static_cast<char>(c) : '?'; });
}

std::string MacRomanToUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // Bytes below 0x80 are ASCII; 0x80..0xFF index kMacRomanHigh at u - 0x80, so byte 0x80
        // takes the first entry.
        AppendUTF8(out, u < 0x80 ? char32_t{u} : char32_t{kMacRomanHigh[u - 0x80]});
    }
    return out;
}

std::string UTF8ToMacRoman(std::string_view utf8) {
    return EncodeSingleByte(utf8, [](char32_t c) {
        if (c < 0x80) return static_cast<char>(c);
        // A linear search of the 128 entries; the byte is 0x80 plus the index of the first match,
        // and characters absent from the table become '?'.
        for (std::size_t k = 0; k < kMacRomanHigh.size(); ++k) {
            if (kMacRomanHigh[k] == c) return static_cast<char>(0x80 + k);
        }
        return '?';
    });
}

std::string UTF16ToUTF8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    // A trailing odd byte belongs to no unit; it is written once as U+FFFD after the loop.
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t k) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * k]);
        const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
        return bigEndian ? char32_t((a << 8) | b) : char32_t((b << 8) | a);
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t u = unitAt(k);
        // A high surrogate followed by a low one combines into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char32_t low = unitAt(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUTF8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        // A lone surrogate of either half, or a high one as the last unit, becomes U+FFFD; the
        // unit after an unpaired high surrogate is decoded on its own on the next pass.
        AppendUTF8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    if (bytes.size() % 2 != 0) AppendUTF8(out, kReplacement);
    return out;
}

std::string UTF8ToUTF16(std::string_view utf8, bool bigEndian) {
    std::string out;
    // Two bytes per unit in the chosen order, with no byte-order mark.
    out.reserve(utf8.size() * 2);
    auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        if (bigEndian) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    };
    std::size_t i = 0;
    bool valid = true;
    while (i < utf8.size()) {
        const char32_t c = NextCodePoint(utf8, i, valid);
        // Code points above U+FFFF split into a surrogate pair, the reverse of UTF16ToUTF8:
        // U+1F600 gives D83D then DE00. Invalid input arrives as U+FFFD, one unit.
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    return out;
}

Text Text::RawShared(std::shared_ptr<const char[]> bytes, std::size_t size) {
    Text text;
    text.encoding_ = TextEncoding::None;
    text.size_ = size;
    // An empty text keeps no reference to the buffer and reads from the empty bytes_ instead.
    if (size > 0) text.shared_ = std::move(bytes);
    return text;
}

// The first call copies the shared bytes into bytes_ and drops this text's reference to the
// buffer; View then reads bytes_, and offset_ and size_ no longer matter. Other copies keep
// sharing the buffer.
const std::string& Text::Bytes() const {
    if (shared_) {
        bytes_.assign(View());
        shared_.reset();
    }
    return bytes_;
}

Text Text::PartB(std::size_t offset, std::size_t count) const {
    const std::string_view bytes = View();
    // count is clamped to what lies past offset: PartB(3, 10) of a 5-byte text gives 2 bytes, and
    // an offset at or past the end gives an empty raw text.
    count = offset < bytes.size() ? std::min(count, bytes.size() - offset) : 0;
    if (count == 0) return Raw("");
    // Unshared bytes are copied; a shared text returns a copy of itself pointing deeper into the
    // same buffer, with offsets adding up across nested parts.
    if (!shared_) return Raw(std::string(bytes.substr(offset, count)));
    Text part = *this;
    part.encoding_ = TextEncoding::None;
    part.offset_ = offset_ + offset;
    part.size_ = count;
    return part;
}

std::size_t Text::Len() const {
    switch (encoding_) {
        // UTF-16 texts are converted first so a surrogate pair counts once; raw, Latin-1, ASCII
        // and MacRoman texts count one character per byte.
        case TextEncoding::UTF8: return UTF8CharCount(View());
        case TextEncoding::UTF16:
        case TextEncoding::UTF16BE: return UTF8CharCount(ToUTF8());
        default: return LenB();
    }
}

std::string Text::ToUTF8() const {
    const std::string_view bytes = View();
    switch (encoding_) {
        case TextEncoding::None:
        case TextEncoding::UTF8: return std::string(bytes);
        case TextEncoding::ISOLatin1:
        case TextEncoding::ASCII: return Latin1ToUTF8(bytes);
        case TextEncoding::MacRoman: return MacRomanToUTF8(bytes);
        case TextEncoding::UTF16: return UTF16ToUTF8(bytes, false);
        case TextEncoding::UTF16BE: return UTF16ToUTF8(bytes, true);
    }
    return std::string(bytes);
}

Text Text::ConvertEncoding(TextEncoding encoding) const {
    // Nothing to convert: a raw text, or one already in the target encoding, is only relabelled,
    // sharing its bytes as before.
    if (encoding_ == TextEncoding::None || encoding_ == encoding) return DefineEncoding(encoding);
    // Every other conversion passes through UTF-8, so characters a single-byte target cannot hold
    // come out as '?'.
    const std::string utf8 = ToUTF8();
    switch (encoding) {
        case TextEncoding::None:
        case TextEncoding::UTF8: return Text(utf8, encoding);
        case TextEncoding::ISOLatin1:
        case TextEncoding::ASCII: return Text(UTF8ToLatin1(utf8), encoding);
        case TextEncoding::MacRoman: return Text(UTF8ToMacRoman(utf8), encoding);
        case TextEncoding::UTF16: return Text(UTF8ToUTF16(utf8, false), encoding);
        case TextEncoding::UTF16BE: return Text(UTF8ToUTF16(utf8, true), encoding);
    }
    return Text(utf8, encoding);
}

std::string LowerASCII(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Only A-Z are folded, byte by byte, so non-ASCII letters such as É and é stay different; texts of
// different byte lengths never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool SameText(const Text& a, const Text& b) {
    if (a.Encoding() == b.Encoding()) return EqualsIgnoringCase(a.View(), b.View());
    // Different labels are compared through their UTF-8 forms, so Latin-1 "Ab" equals UTF-8 "aB".
    return EqualsIgnoringCase(a.ToUTF8(), b.ToUTF8());
}
