// ID3v2 tag reading from tags built byte by byte.
#include <gtest/gtest.h>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"
#include "tests/metadata/metadata_test_access.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace {

using Access = AudioMetaDataTestAccess;
using namespace test;

// Four bytes opening with the MPEG audio sync pattern FF FB, then 400 zero bytes. It is appended
// after each tag so the file goes on past the tag's end, as audio would.
const std::string kAudio = P("FF FB 90 00") + std::string(400, '\0');

// Writes bytes to a file named "a-song.mp3" and reads it.
class ReadTag {
public:
    // Writes the bytes, wraps the path in a FolderItem and reads it at once, so every test can
    // check m right after construction. The false argument keeps Read from writing the dump log
    // that DumpLogLinesForVersion22 turns on.
    explicit ReadTag(const std::string& bytes) {
        test::WriteFileBytes(dir / "a-song.mp3", bytes);
        FolderItem file(dir / "a-song.mp3");
        m.Read(&file, false);
    }
    // Declared before m, so it is built first and destroyed last, and the file stays on disk for
    // the whole life of the ReadTag.
    test::TempDir dir;
    // Starts empty and is filled only by the Read call in the constructor body.
    AudioMetaData m{nullptr, false};

    // Returns the bytes kept in AllTags under the frame id, encoding byte included, so tests can
    // compare them with the payload they built, such as 00 'Song'.
    std::string Raw(const std::string& id) const { return m.AllTags->Value(Text(id)).TextValue().Bytes(); }
};

// The cases show the rule. The bytes are read as four, with missing trailing bytes counted as
// zero: "01" gives 1 << 21 = 2097152 and "00 00 01" gives 128. With no byte above 7F they are
// synchsafe, seven bits each, so 00 00 0F 76 is 15 * 128 + 118 = 2038. Once any byte has its top
// bit set, they are a plain signed big-endian number: 00 00 01 FF is 511 and FF FF FF FF is -1.
TEST(AsInteger, DecodesTagSizes) {
    AudioMetaData m(1, 2, 3);
    const std::pair<const char*, std::int32_t> cases[] = {
        {"00 00 02 01", 257},       {"00 00 00 FF", 255}, {"00 00 01 FF", 511},
        {"00 00 0F 76", 2038},      {"7F 7F 7F 7F", 268435455}, {"FF FF FF FF", -1},
        {"80 00 00 00", INT32_MIN}, {"00 00 01 00", 128}, {"", 0}, {"00 00 01", 128}, {"01", 2097152}};
    // The streamed bytes name the failing case in the test output.
    for (auto [bytes, expected] : cases) EXPECT_EQ(Access::AsInteger(m, Text::Raw(P(bytes))), expected) << bytes;
}

TEST(ReadID3Block, TitleAndPadding) {
    // The 100 zero bytes sit inside the tag's size as padding after the only frame.
    ReadTag r(Tag(3, 0, Frame23("TIT2", P("00 'Song'")) + std::string(100, '\0')) + kAudio);
    EXPECT_EQ(r.m.MetaDataKind(), 1);
    EXPECT_EQ(r.m.TagVersion(), "2.3.0");
    EXPECT_EQ(r.m.Title.ToUTF8(), "Song");
    // The padding adds no entry, so exactly one frame is counted.
    ASSERT_EQ(r.m.AllTags->Count(), 1u);
    EXPECT_EQ(r.Raw("TIT2"), P("00 'Song'"));
}

// One frame of each mapped kind plus an unknown XXXX frame. The lowercase tit2 still sets Title,
// so frame ids are matched without regard to case.
TEST(ReadID3Block, MapsFramesToProperties) {
    const std::string body =
        Frame23("tit2", P("00 'Title'")) + Frame23("TPE1", P("00 'Artist'")) + Frame23("TALB", P("00 'Album'")) +
        Frame23("TRCK", P("00 '3/12'")) + Frame23("TDRC", P("00 '2004-05-06T10:00'")) +
        Frame23("COMM", P("00 'eng' 'one' 00 'first'")) + Frame23("COMM", P("00 'deu' 00 'second'")) +
        Frame23("TCON", P("00 '(17)'")) + Frame23("TCOM", P("00 'Composer'")) + Frame23("TSSE", P("00 'Lame'")) +
        Frame23("TPOS", P("00 '1/2/3'")) + Frame23("TIT1", P("00 'Group'")) + Frame23("TPUB", P("00 'Pub'")) +
        Frame23("TCOP", P("00 'Copy'")) + Frame23("USLT", P("00 'eng' 00 'lyrics'")) +
        Frame23("TPE4", P("00 'Remix'")) + Frame23("TBPM", P("00 '120'")) +
        Frame23("APIC", P("00 'image/jpeg' 00 03 'Front' 00 FF D8 FF D9")) + Frame23("XXXX", P("01 02"));
    ReadTag r(Tag(3, 0, body) + kAudio);
    const AudioMetaData& m = r.m;
    EXPECT_EQ(m.Title.ToUTF8(), "Title");
    EXPECT_EQ(m.Artist.ToUTF8(), "Artist");
    EXPECT_EQ(m.Album.ToUTF8(), "Album");
    EXPECT_EQ(m.TrackNumber, 3);
    EXPECT_EQ(m.TrackCount, 12);
    // Only the leading year of the TDRC timestamp 2004-05-06T10:00 is kept.
    EXPECT_EQ(m.Year, 2004);
    ASSERT_EQ(m.Comments.size(), 2u);
    EXPECT_EQ(m.Comments[0]->value.ToUTF8(), "first");
    // The first COMM payload is encoding 00, language eng, the description "one" ended by 00, then
    // the text.
    EXPECT_EQ(m.Comments[0]->Description.Bytes(), "one");
    EXPECT_EQ(m.Comments[1]->Language.Bytes(), "deu");
    // Comments keeps both COMM frames in order, while AllTags holds one value per id, and the
    // second frame replaced the first.
    EXPECT_EQ(r.Raw("COMM"), P("00 'deu' 00 'second'"));
    // TCON holding "(17)" is turned into the genre name at index 17 of the ID3v1 list.
    EXPECT_EQ(m.Genre.ToUTF8(), "Rock");
    EXPECT_EQ(m.Composer.ToUTF8(), "Composer");
    EXPECT_EQ(m.EncoderUsed.ToUTF8(), "Lame");
    // TPOS "1/2/3" gives disk 1 of 2, and the third part is dropped.
    EXPECT_EQ(m.DiskNumber, 1);
    EXPECT_EQ(m.DiskCount, 2);
    EXPECT_EQ(m.Grouping.ToUTF8(), "Group");
    EXPECT_EQ(m.Publisher.ToUTF8(), "Pub");
    EXPECT_EQ(m.Copyright.ToUTF8(), "Copy");
    ASSERT_EQ(m.Lyrics.size(), 1u);
    EXPECT_EQ(m.Lyrics[0]->value.ToUTF8(), "lyrics");
    EXPECT_EQ(m.ModifiedBy.ToUTF8(), "Remix");
    EXPECT_EQ(m.BeatsPerMInute, 120);
    ASSERT_EQ(m.artwork.size(), 1u);
    // The APIC payload is encoding, MIME type ended by 00, picture type 03, description ended by
    // 00, then the image bytes. The image/jpeg type reads as format 1 here, while the PNG pictures
    // of later tests read as 2.
    EXPECT_EQ(m.artwork[0]->format, 1);
    EXPECT_EQ(m.artwork[0]->RAWPictureData.Bytes(), P("FF D8 FF D9"));
    // The unknown frame is still kept raw.
    EXPECT_EQ(r.Raw("XXXX"), P("01 02"));
    // Nineteen frames, two of which share the id COMM, give 18 keys.
    EXPECT_EQ(m.AllTags->Count(), 18u);
}

TEST(ReadID3Block, NumberAndGenreConversions) {
    struct Case {
        std::string frames;
        int track, count;
        const char* genre;
    };
    // A TRCK without a slash sets only the number, so after "3/12" then "7" the count 12 survives.
    // "(255)" is outside the genre list and reads "Unknown", and "()" reads as number 0, "Blues".
    // Text after the closing parenthesis keeps the whole value as written. Null-separated v2.4
    // values are joined with "/".
    const Case cases[] = {
        {Frame23("TRCK", P("00 '7'")), 7, 0, ""},
        {Frame23("TRCK", P("00 '3/12'")) + Frame23("TRCK", P("00 '7'")), 7, 12, ""},
        {Frame23("TCON", P("00 '(255)'")), 0, 0, "Unknown"},
        {Frame23("TCON", P("00 '()'")), 0, 0, "Blues"},
        {Frame23("TCON", P("00 '(17)Rock'")), 0, 0, "(17)Rock"},
        {Frame23("TCON", P("00 'Rock'")), 0, 0, "Rock"},
        {Frame24("TCON", P("03 'Rock' 00 'Pop'")), 0, 0, "Rock/Pop"},
    };
    for (const Case& c : cases) {
        // Only the Frame24 case holds the bytes Rock' 00, so it alone gets a version 4 header, and
        // every other case is read as v2.3.
        ReadTag r(Tag(c.frames.find("Rock' 00") != std::string::npos ? 4 : 3, 0, c.frames) + kAudio);
        EXPECT_EQ(r.m.TrackNumber, c.track);
        EXPECT_EQ(r.m.TrackCount, c.count);
        EXPECT_EQ(r.m.Genre.ToUTF8(), c.genre);
    }
}

TEST(ReadID3Block, Version22FramesAndASecondTagEndReading) {
    // v2.2 frames have three-letter ids and three-byte sizes. The bytes "ID3" 00 00 02 'ab' inside
    // the body parse as a frame with id ID3 and a two-byte payload, and the walk stops after it
    // even though TAL lies within the tag's size.
    const std::string body = Frame22("TT2", P("00 'Hello'")) + Frame22("TRK", P("00 '4/9'")) +
                             Frame22("COM", P("00 'eng' 'd' 00 'note'")) +
                             Frame22("PIC", P("00 'PNG' 03 'x' 00 89 50 4E 47")) +
                             Frame22("ULT", P("00 'eng' 00 'words'")) + "ID3" + P("00 00 02 'ab'") +
                             Frame22("TAL", P("00 'Never'"));
    ReadTag r(Tag(2, 0, body) + kAudio);
    EXPECT_EQ(r.m.TagVersion(), "2.2.0");
    EXPECT_EQ(r.m.Title.ToUTF8(), "Hello");
    EXPECT_EQ(r.Raw("TT2"), P("00 'Hello'"));
    EXPECT_EQ(r.m.TrackNumber, 4);
    EXPECT_EQ(r.m.TrackCount, 9);
    ASSERT_EQ(r.m.Comments.size(), 1u);
    EXPECT_EQ(r.m.Comments[0]->value.ToUTF8(), "note");
    ASSERT_EQ(r.m.artwork.size(), 1u);
    // The v2.2 PIC frame names its image by the three letters PNG instead of a MIME type, and it
    // still reads as format 2.
    EXPECT_EQ(r.m.artwork[0]->format, 2);
    EXPECT_EQ(r.m.artwork[0]->Description.ToUTF8(), "x");
    ASSERT_EQ(r.m.Lyrics.size(), 1u);
    // The second tag's version, revision and flags bytes read as a size of 2.
    EXPECT_EQ(r.Raw("ID3"), "ab");
    // The empty Album shows that the TAL frame after the ID3 frame was never read.
    EXPECT_TRUE(r.m.Album.IsEmpty());
}

TEST(ReadID3Block, Version24FrameSizesSynchsafeOrPlain) {
    const std::string comment = P("03 'eng' 00") + std::string(200, 'c');
    const std::string big = P("03") + std::string(255, 'b');  // 256 bytes: 00 00 01 00 plain, 00 00 02 00 synchsafe
    // Each pass writes every frame size one way, and the reader must choose the reading whose
    // frames chain through TIT2 to the padding. Misread as the other kind, the 256-byte TXXX would
    // be 128 (landing inside its own payload) or 512 (past the 517-byte body).
    for (bool synchsafe : {true, false}) {
        const std::string body = Frame24("COMM", comment, 0, synchsafe) + Frame24("TXXX", big, 0, synchsafe) +
                                 Frame24("TIT2", P("03 'After'"), 0, synchsafe) + std::string(20, '\0');
        ReadTag r(Tag(4, 0, body) + kAudio);
        EXPECT_EQ(r.m.Title.ToUTF8(), "After") << synchsafe;
        ASSERT_EQ(r.m.Comments.size(), 1u);
        EXPECT_EQ(r.m.Comments[0]->value.ToUTF8(), std::string(200, 'c'));
        // The TXXX payload comes back whole, 256 bytes, under both readings.
        EXPECT_EQ(r.Raw("TXXX").size(), 256u);
    }
    // Ending exactly at the tag's end also counts as consistent.
    ReadTag exact(Tag(4, 0, Frame24("TXXX", big, 0, false) + Frame24("TIT2", P("03 'End'"), 0, false)) + kAudio);
    EXPECT_EQ(exact.m.Title.ToUTF8(), "End");
    // The header bytes 00 00 01 00 read as 128 in a synchsafe tag.
    const std::string synchsafeSized = "TXXX" + P("00 00 01 00 00 00") + P("03") + std::string(127, 'x');
    ReadTag small(Tag(4, 0, synchsafeSized + Frame24("TIT2", P("03 'S'"))) + kAudio);
    EXPECT_EQ(small.Raw("TXXX").size(), 128u);
    EXPECT_EQ(small.m.Title.ToUTF8(), "S");
}

// The v2.4 frame-size decision reads only frame headers and padding, so every byte of the tag,
// a picture larger than the stream's buffer included, is asked of the file once.
TEST(ReadID3Block, Version24DecisionAsksForEachByteOnce) {
    // Thirteen header bytes (encoding, image/png, 00, type 03, an empty description) and 200 KB of
    // data, so this one frame is larger than the stream's buffer.
    const std::string picture = P("03 'image/png' 00 03 00") + std::string(200 * 1024, 'p');
    const std::string title = P("03 'After'");
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"synchsafe sizes", Frame24("APIC", picture) + Frame24("TIT2", title) + std::string(100, '\0')},
        // 200 KB plain reads as about 52 KB synchsafe, which lands inside the picture.
        {"plain sizes", Frame24("APIC", picture, 0, false) + Frame24("TIT2", title, 0, false) + std::string(100, '\0')},
        {"no padding", Frame24("APIC", picture) + Frame24("TIT2", title)},
        {"padding larger than the buffer", Frame24("TIT2", title) + Frame24("APIC", picture) + std::string(150 * 1024, '\0')},
    };
    for (const auto& c : cases) {
        const std::string tag = Tag(4, 0, c.body);
        std::uint64_t asked = 0;
        // The observer adds up the byte count of every read the stream makes during the Read call.
        BinaryStream::ReadObserver = [&asked](std::uint64_t, std::uint64_t count) { asked += count; };
        ReadTag r(tag + kAudio);
        // Cleared while asked is still alive, so no later read calls a lambda whose captured
        // variable is gone.
        BinaryStream::ReadObserver = nullptr;
        EXPECT_EQ(r.m.Title.ToUTF8(), "After") << c.what;
        ASSERT_EQ(r.m.artwork.size(), 1u) << c.what;
        EXPECT_EQ(r.m.artwork[0]->format, 2) << c.what;
        EXPECT_EQ(r.m.artwork[0]->RAWPictureData.View(), std::string(200 * 1024, 'p')) << c.what;
        // AllTags keeps the whole APIC payload, its header bytes included.
        EXPECT_EQ(r.Raw("APIC"), picture) << c.what;
        // The tag once, and a few frame headers again.
        EXPECT_GE(asked, tag.size()) << c.what;
        EXPECT_LT(asked, tag.size() + 100) << c.what;
    }
}

TEST(ReadID3Block, ExtendedHeaderIsSkipped) {
    const std::string title = Frame23("TIT2", P("00 'Ext'"));
    // Flag 0x40 announces an extended header. In v2.3 its size of 6 excludes the four size bytes,
    // so ten bytes (size, two flag bytes, four padding-size bytes) come before the first frame.
    ReadTag v23(Tag(3, 0x40, P("00 00 00 06 00 00 00 00 00 00") + title) + kAudio);
    EXPECT_EQ(v23.m.Title.ToUTF8(), "Ext");
    // FileFlags keeps the header's flags byte as read.
    EXPECT_EQ(v23.m.FileFlags, 0x40);
    // In v2.4 the synchsafe size 6 counts the size bytes themselves: size, a flag-byte count of
    // 01, and one flag byte of 00.
    ReadTag v24(Tag(4, 0x40, P("00 00 00 06 01 00") + Frame24("TIT2", P("03 'Ext'"))) + kAudio);
    EXPECT_EQ(v24.m.Title.ToUTF8(), "Ext");
    // Only TIT2 is counted, so no extended-header byte was taken for a frame.
    ASSERT_EQ(v24.m.AllTags->Count(), 1u);
}

TEST(ReadID3Block, WholeTagUnsynchronisationInVersions22And23) {
    const std::string jpeg = P("FF D8 FF E0 00 FF 00 FF");
    // Frame sizes are set before unsynchronisation, so the reader must remove the inserted zeros
    // from the whole body before splitting it into frames. The JPEG bytes hold FF E0, FF 00 and a
    // final FF, and under unsynchronisation each FF followed by 00 or by a byte of 111xxxxx gains
    // a zero after it.
    const std::string picture23 = Frame23("APIC", P("00 'image/jpeg' 00 03 00") + jpeg) + Frame23("TIT2", P("00 'U'"));
    ReadTag v23(Tag(3, 0x80, Unsynchronise(picture23)) + kAudio);
    ASSERT_EQ(v23.m.artwork.size(), 1u);
    // HexOf makes a mismatch show as readable hex.
    EXPECT_EQ(test::HexOf(v23.m.artwork[0]->RAWPictureData.Bytes()), test::HexOf(jpeg));
    EXPECT_EQ(v23.m.Title.ToUTF8(), "U");

    // The same check for v2.2, whose PIC frame names the image as JPG.
    const std::string picture22 = Frame22("PIC", P("00 'JPG' 03 00") + jpeg) + Frame22("TT2", P("00 'U'"));
    ReadTag v22(Tag(2, 0x80, Unsynchronise(picture22)) + kAudio);
    ASSERT_EQ(v22.m.artwork.size(), 1u);
    EXPECT_EQ(test::HexOf(v22.m.artwork[0]->RAWPictureData.Bytes()), test::HexOf(jpeg));
    EXPECT_EQ(v22.m.Title.ToUTF8(), "U");
}

TEST(ReadID3Block, Version24FrameUnsynchronisationGroupAndDataLength) {
    const std::string jpeg = P("FF D8 FF E0 00 FF 00 FF");
    const std::string apic = P("00 'image/jpeg' 00 03 00") + jpeg;
    // Group byte, data length indicator, then the unsynchronised payload.
    const std::string stored = P("07") + Synchsafe(static_cast<std::uint32_t>(apic.size())) + Unsynchronise(apic);
    ReadTag flagged(Tag(4, 0, Frame24("APIC", stored, 0x43) + Frame24("TIT2", P("03 'T'"))) + kAudio);
    ASSERT_EQ(flagged.m.artwork.size(), 1u);
    EXPECT_EQ(test::HexOf(flagged.m.artwork[0]->RAWPictureData.Bytes()), test::HexOf(jpeg));
    // AllTags holds the payload with the group byte and length removed and the inserted zeros
    // taken out.
    EXPECT_EQ(flagged.Raw("APIC"), apic);
    EXPECT_EQ(flagged.m.Title.ToUTF8(), "T");

    // The tag flag unsynchronises every frame.
    ReadTag all(Tag(4, 0x80, Frame24("APIC", Unsynchronise(apic))) + kAudio);
    ASSERT_EQ(all.m.artwork.size(), 1u);
    EXPECT_EQ(test::HexOf(all.m.artwork[0]->RAWPictureData.Bytes()), test::HexOf(jpeg));
}

TEST(ReadID3Block, CompressedAndEncryptedFramesStayRaw) {
    // Frame flags 0x09 mark compression with a data length indicator. The zlib bytes are not
    // inflated, so Title falls back to "a song" from the file name a-song.mp3, while the next
    // frame still reads.
    ReadTag v24(Tag(4, 0, Frame24("TIT2", P("00 00 00 05 78 9C 01 02"), 0x09) + Frame24("TALB", P("03 'A'"))) + kAudio);
    EXPECT_EQ(v24.m.Title.ToUTF8(), "a song");
    EXPECT_EQ(v24.Raw("TIT2"), P("00 00 00 05 78 9C 01 02"));
    EXPECT_EQ(v24.m.Album.ToUTF8(), "A");
    // In v2.3 the flag 0x40 in the second flag byte marks encryption. The payload is stored as is,
    // and Title again comes from the file name.
    ReadTag v23(Tag(3, 0, Frame23("TIT2", P("80 'xyz'"), 0x40)) + kAudio);
    EXPECT_EQ(v23.m.Title.ToUTF8(), "a song");
    EXPECT_EQ(v23.Raw("TIT2"), P("80 'xyz'"));
}

TEST(ReadID3Block, HugeFrameSizeReadsWhatIsThere) {
    std::size_t largestRequest = 0;
    for (int version : {3, 4}) {
        // The tag header claims size 0, and the lone frame claims 7F FF FF FF, far past the 1024
        // bytes the file holds after resize.
        std::string tag = Tag(version, 0, "") + "TIT2" + P("7F FF FF FF 00 00 00 'Big'");
        tag.resize(1024, 'z');
        test::TempDir dir;
        test::WriteFileBytes(dir / "big.mp3", tag);
        FolderItem file(dir / "big.mp3");
        AudioMetaData m(nullptr, false);
        m.Read(&file, false);
        const std::string raw = m.AllTags->Value(Text("TIT2")).TextValue().Bytes();
        // 1024 bytes minus the 10-byte tag header and the 10-byte frame header.
        EXPECT_EQ(raw.size(), 1024u - 20u) << version;
        EXPECT_EQ(raw.substr(0, 4), P("00 'Big'"));
        // The capacity shows how much the reader reserved; staying under 4096 means the claimed
        // size was not allocated up front.
        largestRequest = std::max(largestRequest, raw.capacity());
    }
    EXPECT_LT(largestRequest, 4096u);
}

// The walk stops at the tag's end even when a well-formed frame follows right there.
TEST(ReadID3Block, TagSizeEndsTheFrameWalk) {
    const struct {
        const char* what;
        int version;
        std::string sizeField;  // empty: synchsafe size of the frames
        std::string frames;
        std::string after;
    } cases[] = {
        {"2.3, 00 00 02 01", 3, P("00 00 02 01"), Frame23("TIT2", P("00") + std::string(246, 't')),
         Frame23("TALB", P("00 'Out'"))},
        {"2.3, 00 00 01 FF", 3, P("00 00 01 FF"), Frame23("TIT2", P("00") + std::string(500, 't')),
         Frame23("TALB", P("00 'Out'"))},
        {"2.2", 2, "", Frame22("TT2", P("00 'In'")), Frame22("TAL", P("00 'Out'"))},
        {"2.4", 4, "", Frame24("TIT2", P("03 'In'")), Frame24("TALB", P("03 'Out'"))},
    };
    for (const auto& c : cases) {
        std::string tag = Tag(c.version, 0, c.frames);
        // Bytes 6 to 9 of the header hold the size, after "ID3", version, revision and flags. 00
        // 00 02 01 reads synchsafe as 257 and 00 00 01 FF reads plainly as 511, each exactly the
        // TIT2 frame's 10 + 247 or 10 + 501 bytes.
        if (!c.sizeField.empty()) tag.replace(6, 4, c.sizeField);
        ReadTag r(tag + c.after + kAudio);
        EXPECT_FALSE(r.m.Title.IsEmpty()) << c.what;
        // The well-formed frame right after the tag's end adds nothing.
        EXPECT_TRUE(r.m.Album.IsEmpty()) << c.what;
        EXPECT_EQ(r.m.AllTags->Count(), 1u) << c.what;
    }
}

TEST(ReadID3Block, LimitsOfTheFrameLoop) {
    // Version 5: version fields only.
    ReadTag v5(Tag(5, 0, Frame23("TIT2", P("00 'X'"))) + kAudio);
    EXPECT_EQ(v5.m.TagVersion(), "2.5.0");
    // No frame is read from a version 5 tag.
    EXPECT_EQ(v5.m.AllTags->Count(), 0u);
    // Size 0 in the header: the first frame is still read, and only it.
    std::string zeroSize = Tag(3, 0, Frame23("TIT2", P("00 'First'")) + Frame23("TALB", P("00 'No'")));
    // Overwrites the header's size bytes at offset 6 with zero.
    zeroSize.replace(6, 4, P("00 00 00 00"));
    ReadTag z(zeroSize + kAudio);
    EXPECT_EQ(z.m.Title.ToUTF8(), "First");
    EXPECT_EQ(z.m.AllTags->Count(), 1u);
    // A negative v2.3 frame size ends the loop.
    ReadTag negative(Tag(3, 0, "TIT2" + P("FF FF FF FF 00 00 00 'X'")) + kAudio);
    EXPECT_EQ(negative.m.AllTags->Count(), 0u);
    // A tag that ends with the file.
    ReadTag cut(Tag(3, 0, Frame23("TIT2", P("00 'Cut'"))).substr(0, 17));
    EXPECT_EQ(cut.m.AllTags->Count(), 0u);
}

TEST(ReadID3Block, DumpLogLinesForVersion22) {
    test::TempDir desktop;
    // The pointer from getenv may not survive setenv, so the old value is copied first.
    const char* old = std::getenv("XDG_DESKTOP_DIR");
    const std::string saved = old ? old : "";
    // Read with true writes AudioMetaData.log into the folder this variable names, here a fresh
    // temporary one.
    setenv("XDG_DESKTOP_DIR", desktop.Path().c_str(), 1);
    {
        test::TempDir dir;
        test::WriteFileBytes(dir / "a.mp3", Tag(2, 0, Frame22("TT2", P("00 'Hi' 00"))) + kAudio);
        FolderItem file(dir / "a.mp3");
        AudioMetaData m(nullptr, false);
        m.Read(&file, true);
    }
    if (old) {
        setenv("XDG_DESKTOP_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DESKTOP_DIR");
    }
    const std::string log = test::ReadFileBytes(desktop / "AudioMetaData.log");
    // MetaDataLength 10 is the body size: three id bytes, three size bytes and the four-byte
    // payload 00 'Hi' 00.
    EXPECT_NE(log.find("ID3v2.2.0\nMetaDataLength: 10\nFile Flags: 0\n"), std::string::npos) << log;
    // len counts the payload's four bytes, while the value shown stops before the trailing zero.
    EXPECT_NE(log.find("\"TT2\" (len: 4 flags:  encoding: 0) = \"Hi\"\n"), std::string::npos) << log;
}

}  // namespace
