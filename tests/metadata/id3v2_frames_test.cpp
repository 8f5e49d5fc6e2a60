// ID3v2 frame building: text and comment payloads, the frame mapping and the frame block.
#include <gtest/gtest.h>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"
#include "tests/metadata/metadata_test_access.h"
#include "tests/support/test_support.h"

using Access = AudioMetaDataTestAccess;

namespace {

// "54 49 54 32" -> "54495432": the form test::HexOf gives.
std::string H(std::string_view spaced) {
    std::string out;
    for (char c : spaced) {
        if (c != ' ') out += c;
    }
    return out;
}

// A false return fails the test through EXPECT_TRUE, but whatever the block holds is still
// returned, so the caller's checks run anyway.
std::string Block(AudioMetaData& m) {
    std::string block;
    EXPECT_TRUE(Access::BuildFrameBlock(m, block));
    return block;
}

struct Frame {
    std::string id;
    std::string payload;
};

// Splits a frame block the way the version writes it (2.4 sizes synchsafe).
std::vector<Frame> Frames(const std::string& block, int version) {
    // In 2.2 a header is a 3-byte ID and a 3-byte size. In 2.3 and 2.4 it is a 4-byte ID, a 4-byte
    // size and 2 flag bytes. The loop stops once less than a header remains, and the final
    // EXPECT_EQ catches leftover bytes or a size that ran past the end.
    std::vector<Frame> frames;
    const std::size_t idLength = version == 2 ? 3 : 4;
    const std::size_t headerLength = version == 2 ? 6 : 10;
    std::size_t p = 0;
    while (p + headerLength <= block.size()) {
        // The cast goes through unsigned char so that bytes of 0x80 and above are not
        // sign-extended before shifting.
        auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(block[p + i])); };
        std::uint32_t size = 0;
        if (version == 2) {
            size = (b(3) << 16) | (b(4) << 8) | b(5);
        } else if (version == 4) {
            // Synchsafe sizes use seven bits per byte. For example, "00 00 02 2C" gives (2 << 7) |
            // 0x2C = 256 + 44 = 300.
            size = (b(4) << 21) | (b(5) << 14) | (b(6) << 7) | b(7);
        } else {
            size = (b(4) << 24) | (b(5) << 16) | (b(6) << 8) | b(7);
        }
        frames.push_back({block.substr(p, idLength), block.substr(p + headerLength, size)});
        p += headerLength + size;
    }
    EXPECT_EQ(p, block.size());
    return frames;
}

std::vector<std::string> Ids(const std::string& block, int version) {
    std::vector<std::string> ids;
    for (const auto& f : Frames(block, version)) ids.push_back(f.id);
    return ids;
}

std::string PayloadOf(AudioMetaData& m, const std::string& id) {
    for (const auto& f : Frames(Block(m), m.TAGMinorVersion)) {
        if (f.id == id) return f.payload;
    }
    return "<none>";
}

}  // namespace

TEST(FrameBuilding, TitleFramesAsTheVersionsWriteThem) {
    struct Case {
        int version;
        const char* title;
        const char* frame;
    };
    // Only the block's prefix is checked, because the block also carries a year frame after the
    // title.
    const Case cases[] = {
        {4, "Hello", "54 49 54 32 00 00 00 07 00 00 03 48 65 6C 6C 6F 00"},
        {3, "Hi", "54 49 54 32 00 00 00 09 00 00 01 FF FE 48 00 69 00 00 00"},
        {2, "Hi", "54 54 32 00 00 09 01 FF FE 48 00 69 00 00 00"},
    };
    for (const auto& c : cases) {
        AudioMetaData m(1, 2, c.version);
        m.Title = Text(c.title);
        const std::string block = Block(m);
        EXPECT_EQ(test::HexOf(block).substr(0, H(c.frame).size()), H(c.frame)) << "version 2." << c.version;
    }
}

// With nothing but a title set, the block still ends with a year frame whose text is "0000".
TEST(FrameBuilding, TheSmallestTagIsTitleAndYear) {
    AudioMetaData m(1, 2, 4);
    m.Title = Text("Hello");
    EXPECT_EQ(test::HexOf(Block(m)), H("54 49 54 32 00 00 00 07 00 00 03 48 65 6C 6C 6F 00"
                                       "54 44 52 43 00 00 00 06 00 00 03 30 30 30 30 00"));
}

TEST(FrameBuilding, FrameSizesPlainIn23SynchsafeIn24) {
    struct Case {
        int version;
        std::size_t payload;
        const char* size;
    };
    // Worked sizes: 300 is 0x012C, written plain in 2.3. As synchsafe it is 300 = 2*128 + 44,
    // giving 02 2C. 200 = 1*128 + 72 gives 01 48, 128 gives 01 00, and 127 fits one byte as 7F.
    const Case cases[] = {
        {4, 300, "00 00 02 2C"}, {4, 200, "00 00 01 48"}, {4, 127, "00 00 00 7F"}, {4, 128, "00 00 01 00"},
        {3, 300, "00 00 01 2C"}, {3, 200, "00 00 00 C8"}, {2, 300, "00 01 2C"},
    };
    for (const auto& c : cases) {
        AudioMetaData m(1, 2, c.version);
        const std::string id = c.version == 2 ? "TXX" : "TXXX";
        // A raw value goes into the frame as it is, so the frame's size equals the payload length
        // exactly.
        m.AllTags->SetValue(Text(id), Text::Raw(std::string(c.payload, 'a')));
        const std::string block = Block(m);
        const std::string hex = test::HexOf(block);
        // The size field starts right after the ID, which is two hex digits per ID byte into the
        // dump.
        EXPECT_EQ(hex.substr(2 * id.size(), H(c.size).size()), H(c.size)) << c.version << " " << c.payload;
        EXPECT_EQ(Frames(block, c.version).front().payload.size(), c.payload);
    }
}

TEST(FrameBuilding, TextPayloads) {
    struct Case {
        int version;
        Text title;
        const char* payload;  // "" = no frame
    };
    // An empty title gives no frame. A title of only spaces still gives a frame holding just the
    // encoding byte and terminator. Leading and trailing whitespace is trimmed but inner spaces
    // stay. Plain Text uses the 03 encoding in 2.4 and 01 with a byte-order mark in 2.3, while Raw
    // text gets 00.
    const Case cases[] = {
        {4, Text(""), ""},
        {4, Text("   "), "03 00"},
        {4, Text("  a b \t"), "03 61 20 62 00"},
        {4, Text::Encoded("\xE9t\xE9", TextEncoding::ISOLatin1), "00 E9 74 E9 00"},
        {3, Text("\xC3\xA9"), "01 FF FE E9 00 00 00"},
        {4, Text("\xC3\xA9"), "03 C3 A9 00"},
        {4, Text::Encoded(std::string("a\0b\0", 4), TextEncoding::UTF16), "01 FF FE 61 00 62 00 00 00"},
        {4, Text::Raw("ab"), "00 61 62 00"},
    };
    for (const auto& c : cases) {
        AudioMetaData m(1, 2, c.version);
        m.Title = c.title;
        const std::string payload = PayloadOf(m, "TIT2");
        EXPECT_EQ(*c.payload ? test::HexOf(payload) : payload, *c.payload ? H(c.payload) : "<none>") << c.title.Bytes();
    }
}

// Clearing the title removes an existing TIT2 entry from AllTags as well as from the built block.
TEST(FrameBuilding, EmptyTitleRemovesAFrameReadFromAFile) {
    AudioMetaData m(1, 2, 3);
    m.AllTags->SetValue(Text("TIT2"), Text::Raw(std::string("\0Old", 4)));
    m.Title = Text("");
    EXPECT_EQ(PayloadOf(m, "TIT2"), "<none>");
    EXPECT_FALSE(m.AllTags->HasKey(Text("TIT2")));
}

TEST(FrameBuilding, NumberPairsYearAndGenre) {
    struct Case {
        int version;
        std::function<void(AudioMetaData&)> set;
        const char* id;
        const char* text;  // nullptr = no frame
    };
    // A count without a number writes 0 as the number, and negative numbers pass through. The year
    // frame is written even when unset, padded to four digits and never cut. Known genre names
    // become a parenthesised index in 2.3 and 2.4, and lowercase "blues" still matched. In 2.2,
    // and for names not in the list, the name is written as is.
    const Case cases[] = {
        {4, [](AudioMetaData&) {}, "TRCK", nullptr},
        {4, [](AudioMetaData& m) { m.TrackNumber = 5; }, "TRCK", "5"},
        {4, [](AudioMetaData& m) { m.TrackCount = 12; }, "TRCK", "0/12"},
        {4, [](AudioMetaData& m) { m.TrackNumber = 3; m.TrackCount = 12; }, "TRCK", "3/12"},
        {4, [](AudioMetaData& m) { m.TrackNumber = -2; }, "TRCK", "-2"},
        {4, [](AudioMetaData&) {}, "TPOS", nullptr},
        {4, [](AudioMetaData& m) { m.DiskNumber = 1; m.DiskCount = 2; }, "TPOS", "1/2"},
        {4, [](AudioMetaData& m) { m.DiskCount = 2; }, "TPOS", "0/2"},
        {2, [](AudioMetaData& m) { m.DiskNumber = 4; }, "TPA", "4"},
        {4, [](AudioMetaData&) {}, "TDRC", "0000"},
        {3, [](AudioMetaData&) {}, "TYER", "0000"},
        {2, [](AudioMetaData&) {}, "TYE", "0000"},
        {4, [](AudioMetaData& m) { m.Year = 987; }, "TDRC", "0987"},
        {4, [](AudioMetaData& m) { m.Year = 12345; }, "TDRC", "12345"},
        {4, [](AudioMetaData& m) { m.Genre = Text("Rock"); }, "TCON", "(17)"},
        {3, [](AudioMetaData& m) { m.Genre = Text("blues"); }, "TCON", "(0)"},
        {2, [](AudioMetaData& m) { m.Genre = Text("Rock"); }, "TCO", "Rock"},
        {4, [](AudioMetaData& m) { m.Genre = Text("Unknown"); }, "TCON", "Unknown"},
        {4, [](AudioMetaData& m) { m.Genre = Text("Chiptune"); }, "TCON", "Chiptune"},
        {4, [](AudioMetaData&) {}, "TCON", nullptr},
    };
    for (const auto& c : cases) {
        AudioMetaData m(1, 2, c.version);
        c.set(m);
        const std::string payload = PayloadOf(m, c.id);
        if (c.text == nullptr) {
            EXPECT_EQ(payload, "<none>") << c.id;
        } else {
            // Number texts are UTF-8: UTF-16 in 2.2 and 2.3, UTF-8 in 2.4.
            Text expected(c.text);
            // A fresh object of the same version serves as a reference, so the expected bytes come
            // from the same encoder as the frame under test.
            AudioMetaData twin(1, 2, c.version);
            EXPECT_EQ(test::HexOf(payload), test::HexOf(Access::StringAsTagData(twin, expected).Bytes())) << c.id;
            // The first payload byte is the encoding marker.
            EXPECT_EQ(payload[0], c.version == 4 ? '\x03' : '\x01') << c.id;
        }
    }
}

TEST(FrameBuilding, TheYearFrameFollowsTheVersion) {
    AudioMetaData m(1, 2, 4);
    // This first build writes TDRC into AllTags. Because TDRC is four characters, it also passes
    // the 2.3 key-length filter on the second build.
    EXPECT_EQ(Ids(Block(m), 4), std::vector<std::string>({"TDRC"}));
    m.TAGMinorVersion = 3;
    // The 2.4 entry stays beside the new one: frames of the mapping are never dropped by version.
    EXPECT_EQ(Ids(Block(m), 3), std::vector<std::string>({"TDRC", "TYER"}));
}

TEST(FrameBuilding, CommentPayloads) {
    struct Case {
        int version;
        AudioMultiLanguageStringObject comment;
        const char* payload;
    };
    // The language is filled with 'X' up to three bytes and cut after three. Next comes the
    // description with its terminator, then the text.
    const Case cases[] = {
        // The stitch engine's comment: language filled with "X".
        {4, {Text("abc"), Text(""), Text("")}, "03 58 58 58 00 61 62 63 00"},
        {4, {Text("abc"), Text("en"), Text("")}, "03 65 6E 58 00 61 62 63 00"},
        {4, {Text("y"), Text("engl"), Text("x")}, "03 65 6E 67 78 00 79 00"},
        // UTF-16: the description like the text, with its mark and a two-byte terminator.
        {3, {Text("y"), Text("eng"), Text("x")}, "01 65 6E 67 FF FE 78 00 00 00 FF FE 79 00 00 00"},
        {3, {Text("y"), Text("eng"), Text("")}, "01 65 6E 67 FF FE 00 00 FF FE 79 00 00 00"},
        {3, {Text("y"), Text("eng"), Text::Raw("\xE9")}, "01 65 6E 67 FF FE E9 00 00 00 FF FE 79 00 00 00"},
        {4, {Text::Encoded("y", TextEncoding::ISOLatin1), Text("eng"), Text("d")}, "00 65 6E 67 64 00 79 00"},
    };
    for (const auto& c : cases) {
        AudioMetaData m(1, 2, c.version);
        // The result is the comment payload alone, without the frame header.
        EXPECT_EQ(test::HexOf(Access::AMLSOAsRAWData(m, c.comment).Bytes()), H(c.payload)) << c.payload;
    }
}

TEST(FrameBuilding, CommentOfAnotherKindIsItsValue) {
    // For an object built with a first argument of 3, and for the (1,1,1) object, only the comment
    // text comes back and the language and description are dropped.
    AudioMetaData m(3, 2, 0);
    const AudioMultiLanguageStringObject comment(Text("text"), Text("eng"), Text("d"));
    EXPECT_EQ(Access::AMLSOAsRAWData(m, comment).Bytes(), "text");
    AudioMetaData v1(1, 1, 1);
    EXPECT_EQ(Access::AMLSOAsRAWData(v1, comment).Bytes(), "text");
}

// The list replaces the old raw COMM entry. A comment with empty text still gets its own frame,
// and the AllTags entry becomes a collection. Clearing the list then removes every COMM frame.
TEST(FrameBuilding, ListsBecomeOneFramePerElementInArrayOrder) {
    AudioMetaData m(1, 2, 4);
    m.AllTags->SetValue(Text("COMM"), Text::Raw("old"));
    m.Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(Text("one"), Text("eng"), Text("")));
    m.Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(Text(""), Text("eng"), Text("")));
    m.Lyrics.push_back(std::make_shared<AudioMultiLanguageStringObject>(Text("la"), Text("eng"), Text("")));
    const auto frames = Frames(Block(m), 4);
    std::vector<std::string> comments;
    for (const auto& f : frames) {
        if (f.id == "COMM") comments.push_back(test::HexOf(f.payload));
    }
    EXPECT_EQ(comments, std::vector<std::string>({H("03 65 6E 67 00 6F 6E 65 00"), H("03 65 6E 67 00 00")}));
    EXPECT_TRUE(m.AllTags->Value(Text("COMM")).IsCollection());
    EXPECT_TRUE(m.AllTags->Value(Text("USLT")).IsCollection());

    m.Comments.clear();
    EXPECT_EQ(PayloadOf(m, "COMM"), "<none>");
}

TEST(FrameBuilding, NilListElementRaises) {
    AudioMetaData m(1, 2, 4);
    // A null element makes the build throw rather than return false.
    m.Comments.push_back(nullptr);
    std::string block;
    EXPECT_ANY_THROW(Access::BuildFrameBlock(m, block));
}

TEST(FrameBuilding, PictureFramesCarryThePicturePayload) {
    AudioMetaData m(1, 2, 4);
    auto picture = std::make_shared<AudioPictureObject>();
    picture->format = 2;
    picture->Type = 3;
    picture->Description = Text("Cover");
    picture->RAWPictureData = Text::Raw("\x89PNG\r\n\x1A\n");
    m.artwork.push_back(picture);
    // The payload runs: encoding byte, a MIME type with its terminator, the picture type byte (3),
    // the description with its terminator, then the raw image bytes.
    EXPECT_EQ(test::HexOf(PayloadOf(m, "APIC")),
              H("00 69 6D 61 67 65 2F 70 6E 67 00 03 43 6F 76 65 72 00 89 50 4E 47 0D 0A 1A 0A"));
    AudioMetaData v22(1, 2, 2);
    // The picture is shared, but PayloadOf has already built m's block, so changing the format
    // here cannot affect the check above.
    picture->format = 0;
    v22.artwork.push_back(picture);
    // Exactly three bytes of image format code, whatever the format.
    EXPECT_EQ(PayloadOf(v22, "PIC").substr(0, 5), std::string("\0Unk\x03", 5));
}

TEST(FrameBuilding, FramesFollowTheDictionaryOrderAndUnknownFramesStay) {
    AudioMetaData m(1, 2, 3);
    // Entries keep AllTags insertion order, and setting Title overwrites the existing TIT2 in
    // place. ModifiedBy and BeatsPerMInute add no frame here, as the count of three shows. The
    // ISO-8859-1 title gets a 00 encoding byte and a single NUL.
    m.AllTags->SetValue(Text("TPE2"), Text::Raw(std::string("\0Band", 5)));
    m.AllTags->SetValue(Text("TIT2"), Text::Raw(std::string("\0Old", 4)));
    m.Title = Text::Encoded("New", TextEncoding::ISOLatin1);
    m.ModifiedBy = Text("someone");
    m.BeatsPerMInute = 120;
    const auto frames = Frames(Block(m), 3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].id, "TPE2");
    EXPECT_EQ(frames[0].payload, std::string("\0Band", 5));
    EXPECT_EQ(frames[1].id, "TIT2");
    EXPECT_EQ(frames[1].payload, std::string("\0New\0", 5));
    EXPECT_EQ(frames[2].id, "TYER");
}

// Keys whose length differs from the version's ID length (3 in 2.2, 4 in 2.3) are left out of the
// block, leaving only the year frame.
TEST(FrameBuilding, KeysOfAnotherVersionsLengthAreLeftOut) {
    AudioMetaData m(1, 2, 2);
    m.AllTags->SetValue(Text("TPE2"), Text::Raw(std::string("\0Band", 5)));
    EXPECT_EQ(Ids(Block(m), 2), std::vector<std::string>({"TYE"}));
    AudioMetaData v23(1, 2, 3);
    v23.AllTags->SetValue(Text("TP2"), Text::Raw(std::string("\0Band", 5)));
    EXPECT_EQ(Ids(Block(v23), 3), std::vector<std::string>({"TYER"}));
}

TEST(FrameBuilding, OversizedFramesAreRefused) {
    // (Pictures are mapped from artwork; an unmapped frame ID keeps its raw entry.)
    AudioMetaData v22(1, 2, 2);
    // A 2.2 size field has three bytes, so 2^24 - 1 = 16777215 bytes is the largest payload that
    // builds, and one byte more is refused.
    v22.AllTags->SetValue(Text("GEO"), Text::Raw(std::string((1u << 24) - 1, 'p')));
    std::string block;
    EXPECT_TRUE(Access::BuildFrameBlock(v22, block));
    v22.AllTags->SetValue(Text("GEO"), Text::Raw(std::string(1u << 24, 'p')));
    EXPECT_FALSE(Access::BuildFrameBlock(v22, block));

    AudioMetaData v24(1, 2, 4);
    // In 2.4, a payload 20 bytes under the synchsafe limit of 2^28 is already refused.
    v24.AllTags->SetValue(Text("GEOB"), Text::Raw(std::string((1u << 28) - 20, 'p')));
    EXPECT_FALSE(Access::BuildFrameBlock(v24, block));
}

TEST(FrameBuilding, UpdateTagInfo) {
    AudioMetaData m(1, 2, 4);
    // The stored value is the encoded payload: the 2.4 encoding byte, the text and a NUL.
    Access::UpdateTagInfo(m, Text("TIT2"), Text("x"));
    EXPECT_EQ(m.AllTags->Value(Text("TIT2")).TextValue().Bytes(), std::string("\x03x\0", 3));
    Access::UpdateTagInfo(m, Text("TIT2"), Text(""));
    EXPECT_FALSE(m.AllTags->HasKey(Text("TIT2")));
    Access::UpdateTagInfo(m, Text("TIT2"), Text(""));  // absent: nothing happens

    AudioMetaData other(3, 2, 0);
    // For an object built with a first argument of 3, the value is stored as plain bytes and cut
    // to 255 bytes.
    Access::UpdateTagInfo(other, Text("name"), Text(std::string(300, 'a')));
    EXPECT_EQ(other.AllTags->Value(Text("name")).TextValue().Bytes(), std::string(255, 'a'));
}

TEST(FrameBuilding, SwapBytes) {
    AudioMetaData m(1, 2, 4);
    struct Case {
        std::string in, out;
    };
    // The first byte is kept and each following pair is swapped, while an odd trailing byte stays
    // put. {0,1,2,3,4} swaps (1,2) and (3,4) to give {0,2,1,4,3}, and {0,1,2,3} swaps only (1,2).
    // One byte or none comes back unchanged.
    const Case cases[] = {
        {test::Bytes({0, 1, 2, 3, 4}), test::Bytes({0, 2, 1, 4, 3})},
        {test::Bytes({0, 1, 2, 3}), test::Bytes({0, 2, 1, 3})},
        {test::Bytes({0}), test::Bytes({0})},
        {"", ""},
    };
    for (const auto& c : cases) {
        MemoryBlock block = MemoryBlock::FromBytes(c.in);
        Access::SwapBytes(m, block);
        EXPECT_EQ(block.Bytes(), c.out);
    }
}
