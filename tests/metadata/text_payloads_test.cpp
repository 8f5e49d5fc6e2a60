// ID3v2 text and comment payload decoding.
#include <gtest/gtest.h>

#include "metadata/audio_metadata.h"
#include "tests/metadata/metadata_test_access.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace {

using test::P;

using Access = AudioMetaDataTestAccess;

struct TextCase {
    const char* payload;
    const char* expected;  // UTF-8
};

class TagDataAsStringTest : public testing::TestWithParam<TextCase> {};

// Whatever the encoding byte, the result is always UTF-8.
TEST_P(TagDataAsStringTest, DecodesPayload) {
    AudioMetaData m(1, 2, 4);
    const Text text = Access::TagDataAsString(m, Text::Raw(P(GetParam().payload)));
    EXPECT_EQ(text.Encoding(), TextEncoding::UTF8);
    EXPECT_EQ(text.ToUTF8(), GetParam().expected) << GetParam().payload;
}

// The first byte picks the encoding: 0 single-byte, 3 UTF-8, 2 big-endian UTF-16, and 1 UTF-16 led
// by a byte order mark. In "01 FF FE 61 00 00 00 62 00", FF FE selects little-endian, 61 00 is
// "a", the aligned 00 00 ends that value, and 62 00 read in the same order is "b", giving "a/b". A
// first byte of 41 decodes the whole payload as text, but 05 gives empty.
INSTANTIATE_TEST_SUITE_P(Payloads, TagDataAsStringTest, testing::Values(
    // Encoding 0 ends at the first 00.
    TextCase{"00 'abc' 00 'def'", "abc"},
    // Several values are joined with "/"; a closing terminator adds no empty value.
    TextCase{"03 'abc' 00 'def' 00", "abc/def"},
    TextCase{"03 'Rock' 00 'Pop'", "Rock/Pop"},
    TextCase{"01 FF FE 61 00 00 00 62 00", "a/b"},
    TextCase{"01 FF FE 52 00 00 00 FF FE 50 00 00 00", "R/P"},
    TextCase{"02 00 52 00 00 00 50", "R/P"},
    TextCase{"01 FF FE 61 00 62 00 00 00", "ab"},
    TextCase{"01 FE FF 00 61 00 62 00 00", "ab"},
    TextCase{"02 00 61 00 62", "ab"},
    TextCase{"01 61 00 62 00", "\xE6\x84\x80\xE6\x88\x80"},  // U+6100 U+6200: big-endian without a mark
    TextCase{"01 FF 00 61 00", "\xC3\xBF" "a"},             // first byte FF: little-endian
    TextCase{"01 FF FE 61 00 FF FF 62 00", "a"},
    TextCase{"01 FF FE 61 00 62", "ab"},
    TextCase{"01 FF FE", ""},
    TextCase{"01 FF FF 61 00", ""},
    TextCase{"01 41", ""},
    TextCase{"00", ""},
    TextCase{"05", ""},
    TextCase{"", ""},
    TextCase{"03", ""},
    // One UTF-8 character without a terminator.
    TextCase{"03 33", "3"},
    TextCase{"03 C3 A9", "\xC3\xA9"},
    TextCase{"41 42 43", "ABC"},
    TextCase{"00 20 61 20 00", "a"},
    TextCase{"03 61 20 00", "a "},
    TextCase{"00 E9 74 E9", "\xC3\xA9t\xC3\xA9"},
    TextCase{"01 FF FE 3D D8 B5 DC 00 00", "\xF0\x9F\x92\xB5"}));  // surrogate pair U+1F4B5

// The units after the mark are swapped in place, but the mark itself is not: 00 61 00 62 becomes
// 61 00 62 00, so the read changes the caller's block.
TEST(ReadUTF16String, SwapsBigEndianUnitsInTheBlock) {
    AudioMetaData m(1, 2, 4);
    MemoryBlock block = MemoryBlock::FromBytes(P("01 FE FF 00 61 00 62 00"));
    EXPECT_EQ(m.readUTF16String(block, 1).ToUTF8(), "ab");
    EXPECT_EQ(test::HexOf(block.Bytes()), "01FEFF6100620000");
}

// Offset 1 leaves only the two bytes 61 00; 7 is past the end and -4 is before the start. All
// three give empty text.
TEST(ReadUTF16String, ShortBlocksAndOffsetsGiveEmptyText) {
    AudioMetaData m(1, 2, 4);
    MemoryBlock block = MemoryBlock::FromBytes(P("01 61 00"));
    EXPECT_TRUE(m.readUTF16String(block, 1).IsEmpty());
    EXPECT_TRUE(m.readUTF16String(block, 7).IsEmpty());
    EXPECT_TRUE(m.readUTF16String(block, -4).IsEmpty());
}

struct CommentCase {
    const char* payload;
    std::string language;     // bytes
    std::string description;  // bytes
    const char* value;
};

class CreateAMLSOTest : public testing::TestWithParam<CommentCase> {};

// The payload is split the same way for kinds 1, 4 and 5, that is ID3 and the ID3 chunks of AIFF
// and WAV.
TEST_P(CreateAMLSOTest, SplitsCommentPayload) {
    for (int kind : {1, 4, 5}) {
        AudioMetaData m(kind, 2, 3);
        const auto comment = Access::createAMLSO(m, Text::Raw(P(GetParam().payload)));
        EXPECT_EQ(test::HexOf(comment->Language.Bytes()), test::HexOf(GetParam().language)) << GetParam().payload;
        EXPECT_EQ(test::HexOf(comment->Description.Bytes()), test::HexOf(GetParam().description)) << GetParam().payload;
        EXPECT_EQ(comment->value.ToUTF8(), GetParam().value) << GetParam().payload;
    }
}

// Layout: encoding byte, three language bytes, a description ended by its encoding's terminator,
// then the value. In "03 00 'text' 00", the language is 00 't' 'e', the description "xt" runs up
// to the 00, and the value is empty. A short payload such as "00" gives zero-filled language
// bytes.
INSTANTIATE_TEST_SUITE_P(Payloads, CreateAMLSOTest, testing::Values(
    CommentCase{"00 'eng' 'desc' 00 'text'", "eng", "desc", "text"},
    CommentCase{"00 'eng' 00 'text' 00", "eng", "", "text"},
    // Older layout: empty description ended by one 00, then UTF-16 text with its mark.
    CommentCase{"01 'eng' 00 FF FE 74 00 00 00", "eng", "", "t"},
    CommentCase{"03 00 'text' 00", std::string("\0te", 3), "xt", ""},
    // Current taggers: a UTF-16 description ended by an aligned 00 00 unit.
    CommentCase{"01 'eng' FF FE 00 00 FF FE 74 00 00 00", "eng", "", "t"},
    CommentCase{"01 'eng' FF FE 64 00 E9 00 00 00 FF FE 74 00 00 00", "eng", "d\xC3\xA9", "t"},
    CommentCase{"01 'eng' FE FF 00 64 00 00 FE FF 00 74", "eng", "d", "t"},
    CommentCase{"02 'eng' 00 64 00 00 00 74", "eng", "d", "t"},
    CommentCase{"02 'eng' 00 00 00 74 00 75", "eng", "", "tu"},
    // No aligned 00 00 unit: the older layout, description as raw bytes up to one 00.
    CommentCase{"01 'eng' 'd' 00 FF FE 74 00", "eng", "d", "t"},
    CommentCase{"00 41", std::string("A\0\0", 3), "", ""},
    CommentCase{"00", std::string(3, '\0'), "", ""},
    CommentCase{"03 'deu' 'Beschreibung' 00 'T' C3 BC 'r'", "deu", "Beschreibung", "T\xC3\xBCr"}));

// For kinds 2 and 3, and for ID3 major version 1, the whole payload becomes the value and language
// and description stay empty.
TEST(CreateAMLSO, PlainTextForOtherKindsAndID3v1) {
    const Text payload = Text::Raw(P("00 'eng' 'desc' 00 'text'"));
    for (auto [kind, major] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{1, 1}}) {
        AudioMetaData m(kind, major, 0);
        const auto comment = Access::createAMLSO(m, payload);
        EXPECT_EQ(comment->value.Bytes(), payload.Bytes());
        EXPECT_TRUE(comment->Language.IsEmpty());
        EXPECT_TRUE(comment->Description.IsEmpty());
    }
}

}  // namespace
