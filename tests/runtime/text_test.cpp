// Texts, encodings and the text and number functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "runtime/text.h"
#include "runtime/text_functions.h"

TEST(Text, ConversionsRoundTrip) {
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xB5";  // "Grüße € 🎵"
    // Each flag value must round-trip on its own, for one-, two-, three- and four-byte characters
    // alike.
    EXPECT_EQ(UTF16ToUTF8(UTF8ToUTF16(utf8, false), false), utf8);
    EXPECT_EQ(UTF16ToUTF8(UTF8ToUTF16(utf8, true), true), utf8);
    // The note is outside the BMP: a surrogate pair.
    EXPECT_EQ(UTF8ToUTF16("\xF0\x9F\x8E\xB5", false), std::string("\x3C\xD8\xB5\xDF", 4));
    EXPECT_EQ(Latin1ToUTF8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
    // A character Latin-1 has no code for becomes '?'.
    EXPECT_EQ(UTF8ToLatin1("\xC3\xA9\xE2\x82\xAC"), "\xE9?");
    EXPECT_EQ(MacRomanToUTF8("\x8E"), "\xC3\xA9");
    EXPECT_EQ(UTF8ToMacRoman("\xC3\xA9\xE2\x84\xA2"), "\x8E\xAA");
}

TEST(Text, InvalidInputIsReplacedNotRejected) {
    EXPECT_FALSE(IsValidUTF8("a\xFF" "b"));
    // The invalid byte becomes the three-byte replacement sequence; the bytes around it are kept.
    EXPECT_EQ(SanitizeUTF8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // Two bytes of a cut-off sequence give two replacements, one per byte.
    EXPECT_EQ(SanitizeUTF8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // cut-off sequence
    EXPECT_EQ(UTF16ToUTF8(std::string("\x00\xD8", 2), false), "\xEF\xBF\xBD");  // lone surrogate
    // 'A' and NUL form one unit; the single byte left over becomes one replacement.
    EXPECT_EQ(UTF16ToUTF8(std::string("A\x00\x42", 3), false), "A\xEF\xBF\xBD");  // odd length
}

TEST(Text, LabelsAndLengths) {
    const Text raw = Text::Raw("\xE9");
    EXPECT_EQ(raw.Encoding(), TextEncoding::None);
    EXPECT_EQ(raw.ConvertEncoding(TextEncoding::UTF8).Bytes(), "\xE9");  // raw bytes are only relabelled
    const Text latin = Text::Encoded("\xE9t\xE9", TextEncoding::ISOLatin1);
    EXPECT_EQ(latin.ConvertEncoding(TextEncoding::UTF8).Bytes(), "\xC3\xA9t\xC3\xA9");
    // Len counts characters (é, t, é: 3); LenB counts bytes (2 + 1 + 2 = 5).
    EXPECT_EQ(Text("\xC3\xA9t\xC3\xA9").Len(), 3u);
    EXPECT_EQ(Text("\xC3\xA9t\xC3\xA9").LenB(), 5u);
    // The count is in characters: 2 keeps é and t, three bytes.
    EXPECT_EQ(LeftUTF8("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
    EXPECT_EQ(LeftUTF8("ab", 5), "ab");
    // A four-byte character counts as one and is never split.
    EXPECT_EQ(LeftUTF8("\xF0\x9F\x8E\xB5x", 1), "\xF0\x9F\x8E\xB5");
    EXPECT_TRUE(SameText(Text("TIT2"), Text("tit2")));
    EXPECT_FALSE(SameText(Text("TIT2"), Text("TIT3")));
    // Comparison ignores both case and the encoding label.
    EXPECT_TRUE(SameText(Text::Encoded("ID3", TextEncoding::ASCII), Text("id3")));
}

TEST(Text, SharedBytesAndTheirParts) {
    // The array form of shared_ptr frees with delete[].
    const std::shared_ptr<char[]> buffer(new char[6]);
    std::copy_n("abcdef", 6, buffer.get());
    // RawShared wraps the buffer without copying it, as the pointer checks below show.
    const Text whole = Text::RawShared(buffer, 6);
    EXPECT_EQ(whole.Encoding(), TextEncoding::None);
    constexpr std::size_t kRest = std::string::npos;
    const struct {
        std::size_t offset;
        std::size_t count;
        const char* bytes;
    } cases[] = {
        {0, kRest, "abcdef"}, {2, kRest, "cdef"}, {2, 3, "cde"}, {4, 10, "ef"}, {6, kRest, ""}, {9, 1, ""}, {1, 0, ""},
    };
    for (const auto& c : cases) {
        const Text part = whole.PartB(c.offset, c.count);
        EXPECT_EQ(part.View(), c.bytes) << c.offset << " " << c.count;
        EXPECT_EQ(part.LenB(), std::strlen(c.bytes));
        EXPECT_EQ(part.Bytes(), c.bytes);
        EXPECT_EQ(part.View(), c.bytes);
        // A text that owns its bytes gives the same parts as one over a shared buffer.
        EXPECT_EQ(Text::Raw("abcdef").PartB(c.offset, c.count).Bytes(), c.bytes);
    }
    // Copies and parts read the one buffer; Bytes() copies the bytes out of it for that text only.
    const Text part = whole.PartB(1, 3);
    const Text copy = part;
    EXPECT_EQ(copy.View().data(), buffer.get() + 1);
    EXPECT_EQ(part.PartB(1, 1).View().data(), buffer.get() + 2);
    EXPECT_EQ(copy.Bytes(), "bcd");
    // After Bytes(), the copy no longer reads the shared buffer, while the part it was copied from
    // still does.
    EXPECT_NE(copy.View().data(), buffer.get() + 1);
    EXPECT_EQ(part.View().data(), buffer.get() + 1);
    EXPECT_EQ(whole.DefineEncoding(TextEncoding::UTF8).ToUTF8(), "abcdef");
    EXPECT_TRUE(SameText(whole.PartB(0, 3), Text::Raw("ABC")));
    EXPECT_TRUE(Text::RawShared(buffer, 0).IsEmpty());
}

TEST(TextFunctions, TrimKeepsNul) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    // Only whitespace is trimmed; NUL is not whitespace, so a NUL at each end shields the spaces
    // inside.
    EXPECT_EQ(Trim(std::string("\0 a \0", 5)), std::string("\0 a \0", 5));
    EXPECT_EQ(Trim("   "), "");
}

TEST(TextFunctions, CDblTakesTheLeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"2004", 2004}, {"3/12", 3}, {"  42abc", 42}, {"-7", -7}, {"1.5", 1.5},
        {"abc", 0}, {"", 0}, {"1e3", 1000}, {".5", 0.5}, {"-", 0},
    };
    // The leading number is taken and the rest ignored: "3/12" gives 3, "  42abc" gives 42, and a
    // lone "-" or no digits give 0.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CDbl(c.text), c.value) << c.text;
    EXPECT_EQ(CDbl(std::string("\0\0\0\0", 4)), 0);
}

TEST(TextFunctions, NumbersAsText) {
    EXPECT_EQ(Format(7, "0"), "7");
    EXPECT_EQ(Format(7, "0000"), "0007");
    // A pattern shorter than the number pads nothing and cuts nothing.
    EXPECT_EQ(Format(12345, "0000"), "12345");
    // The sign goes before the zero padding.
    EXPECT_EQ(Format(-7, "0000"), "-0007");
    EXPECT_EQ(Hex(0), "0");
    // Uppercase hex digits with no leading zeros.
    EXPECT_EQ(Hex(0xCE6C), "CE6C");
    EXPECT_EQ(Str(-12), "-12");
    // Truncation is toward zero; beyond the int32 range the value saturates at its ends.
    EXPECT_EQ(ToInt32(3.9), 3);
    EXPECT_EQ(ToInt32(-3.9), -3);
    EXPECT_EQ(ToInt32(1e12), 2147483647);
    EXPECT_EQ(ToInt32(-1e12), -2147483647 - 1);
}

TEST(TextFunctions, Fields) {
    EXPECT_EQ(CountFields("a.b.mp3", "."), 3u);
    EXPECT_EQ(NthField("a.b.mp3", ".", 3), "mp3");
    EXPECT_EQ(NthField("a.b.mp3", ".", 4), "");
    EXPECT_EQ(CountFields("", "."), 0u);
    EXPECT_EQ(ReplaceAll("a_b_c", "_", " "), "a b c");
}
