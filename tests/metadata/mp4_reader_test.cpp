// MPEG-4 reading: atom layouts built byte by byte, and M4A files written by ffmpeg and mutagen.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"
#include "tests/metadata/read_helpers.h"
#include "tests/support/test_support.h"

namespace {

using test::Atom;
using test::BigEndian;

// A single raw byte. AllTags keys use its UTF-8 form C2 A9, so item names are turned into UTF-8 on
// reading.
const std::string kCopyright = "\xA9";  // the byte that opens most item names

// An item atom holding one "data" atom: type code, locale, value.
std::string Item(const std::string& type, std::int32_t typeCode, const std::string& value) {
    // The data atom's payload is a four-byte type code, a four-byte locale of zero, then the
    // value; Atom wraps each payload in its size and type.
    return Atom(type, Atom("data", BigEndian(static_cast<std::uint32_t>(typeCode), 4) + BigEndian(0, 4) + value));
}
// Type code 1 marks text; the "type code 2" case shows that another code leaves Title unset.
std::string TextItem(const std::string& type, const std::string& text) { return Item(type, 1, text); }
// A file-type atom with brand "M4A ", minor version 0 and its compatible brands, which the walk
// passes over.
std::string Ftyp() { return Atom("ftyp", "M4A " + BigEndian(0, 4) + "M4A mp42isom"); }
// Sixty-four filler bytes standing for media data, which the walk skips by size.
std::string Mdat() { return Atom("mdat", std::string(64, '\x55')); }
// moov/udta/meta/ilst around the items, with the atoms an encoder puts beside them.
std::string Moov(const std::string& items) {
    const std::string hdlr = Atom("hdlr", BigEndian(0, 8) + "mdirappl" + BigEndian(0, 9));
    // meta carries four bytes of version and flags before its child atoms hdlr and ilst.
    const std::string meta = Atom("meta", BigEndian(0, 4) + hdlr + Atom("ilst", items));
    // mvhd and trak stand beside udta as filler atoms the walk must step past to reach the items.
    return Atom("moov", Atom("mvhd", std::string(100, '\0')) + Atom("trak", std::string(40, '\1')) + Atom("udta", meta));
}
std::string M4A(const std::string& items) { return Ftyp() + Moov(items) + Mdat(); }

// The file name Some_File.m4a gives the fallback title "Some File" when no item sets one. The
// directory is gone when this returns, so only the read result is used.
AudioMetaData ReadM4A(const std::string& bytes) {
    test::TempDir dir;
    return test::ReadBytes(dir, "Some_File.m4a", bytes);
}

// Keys must be given in UTF-8, as "\xC2\xA9nam" is below.
std::string AllTagsText(const AudioMetaData& tag, const std::string& key) {
    return tag.AllTags->Value(Text(key)).TextValue().Bytes();
}

TEST(MPEG4Reader, ReadsItemsOfTheUsualLayout) {
    // The trkn value 00 00 00 03 00 0C 00 00 holds track 3 in bytes 2 and 3 and count 12 in bytes
    // 4 and 5.
    const AudioMetaData tag = ReadM4A(M4A(TextItem(kCopyright + "nam", "Ten Letter") + TextItem(kCopyright + "ART", "Band") +
                                          Item("trkn", 0, BigEndian(0x0000000300'0C0000ull, 8))));
    EXPECT_EQ(tag.MetaDataKind(), 3);
    EXPECT_EQ(tag.TagType(), "Quicktime/MP4");
    EXPECT_EQ(tag.Title.ToUTF8(), "Ten Letter");
    EXPECT_EQ(tag.Artist.ToUTF8(), "Band");
    EXPECT_EQ(tag.TrackNumber, 3);
    EXPECT_EQ(tag.TrackCount, 12);
    EXPECT_EQ(tag.TAGMajorVersion, 2);
    // Three items give three keys.
    ASSERT_EQ(tag.AllTags->Count(), 3u);
    EXPECT_EQ(AllTagsText(tag, "\xC2\xA9nam"), "Ten Letter");
    EXPECT_EQ(AllTagsText(tag, "\xC2\xA9" "ART"), "Band");
    // The binary trkn value is keyed but holds no text.
    EXPECT_EQ(AllTagsText(tag, "trkn"), "");
    EXPECT_EQ(tag.Error, 0);
}

// The media data usually comes first; the walk skips it by its size and finds "moov" after it.
TEST(MPEG4Reader, FindsMoovAfterMdat) {
    const AudioMetaData tag = ReadM4A(Ftyp() + Mdat() + Moov(TextItem(kCopyright + "nam", "After")));
    EXPECT_EQ(tag.Title.ToUTF8(), "After");
    EXPECT_EQ(tag.TAGMajorVersion, 2);
}

// A size of 1 announces a 64-bit size after the type; the atom's content (here bytes that look
// like a "udta" atom) must be skipped as a whole.
TEST(MPEG4Reader, SkipsAtomsWithA64BitSize) {
    // The decoy holds a title item inside a udta-shaped atom; if the walk entered it, Title would
    // read "Decoy".
    const std::string decoy = Atom("udta", Atom("meta", BigEndian(0, 4) + Atom("ilst", TextItem(kCopyright + "nam", "Decoy"))));
    // Size field 1 and the type, then an eight-byte size of 16 header bytes plus the decoy.
    const std::string mdat = BigEndian(1, 4) + "mdat" + BigEndian(16 + decoy.size(), 8) + decoy;
    const AudioMetaData tag = ReadM4A(Ftyp() + mdat + Moov(TextItem(kCopyright + "nam", "Real")));
    EXPECT_EQ(tag.Title.ToUTF8(), "Real");
}

TEST(MPEG4Reader, EndsTheWalkAtSizesThatCannotMoveItOn) {
    const std::string moov = Moov(TextItem(kCopyright + "nam", "Unreached"));
    // Each stopper's size would leave the walk in place, move it backward or send it past the
    // file, so reading ends before moov and Title falls back to the file name.
    const std::vector<std::string> stoppers = {
        BigEndian(0, 4) + "free",                          // size 0
        BigEndian(0x80000000u, 4) + "free",                // negative size
        BigEndian(1, 4) + "mdat" + BigEndian(8, 8),        // 64-bit size smaller than its header
        BigEndian(1, 4) + "mdat" + BigEndian(~0ull, 8),    // 64-bit size beyond any file
    };
    for (const std::string& stopper : stoppers) {
        const AudioMetaData tag = ReadM4A(Ftyp() + stopper + moov);
        EXPECT_EQ(tag.Title.ToUTF8(), "Some File") << test::HexOf(stopper);
    }
}

std::string Nested(int depth, const std::string& inner) {
    std::string atom;
    // Reserved once, as the deepest case builds 100000 headers.
    atom.reserve(8 * static_cast<std::size_t>(depth) + inner.size());
    // Each header's size covers the inner bytes plus eight for itself and for every header inside
    // it. With depth 2 and 20 inner bytes, the sizes are 36, then 28.
    for (int i = 0; i < depth; ++i) atom += BigEndian(inner.size() + 8 * static_cast<std::size_t>(depth - i), 4) + "udta";
    return atom + inner;
}

// Containers nest at most 32 deep ("moov" counts as the first); deeper ones are skipped by size.
TEST(MPEG4Reader, BoundsTheNestingOfContainers) {
    const std::string item = TextItem(kCopyright + "nam", "Deep");
    // moov and 31 udta make 32 containers, so the item is read. One more udta puts it past the
    // bound, and Title falls back.
    EXPECT_EQ(ReadM4A(Ftyp() + Atom("moov", Nested(31, item))).Title.ToUTF8(), "Deep");
    EXPECT_EQ(ReadM4A(Ftyp() + Atom("moov", Nested(32, item))).Title.ToUTF8(), "Some File");
    // Far deeper than any stack allows without the bound; the walk after the skipped nest goes on.
    const AudioMetaData tag = ReadM4A(Ftyp() + Atom("moov", Nested(100000, item) + Atom("udta", TextItem(kCopyright + "ART", "Next"))));
    EXPECT_EQ(tag.Title.ToUTF8(), "Some File");
    EXPECT_EQ(tag.Artist.ToUTF8(), "Next");
}

// A case name for SCOPED_TRACE, the items placed in ilst, and the checks run on the read result.
struct ItemCase {
    const char* what;
    std::string items;
    std::function<void(const AudioMetaData&)> check;
};

TEST(MPEG4Reader, AppliesTheItemTable) {
    // disk uses the trkn layout, and a four-byte trkn gives track 3 with count 0. gnre n is read
    // as ID3v1 genre n - 1, so 1 is Blues and 0 is Unknown. ©day keeps its leading year, and a
    // non-numeric day gives 0.
    const std::vector<ItemCase> cases = {
        {"disk", Item("disk", 0, BigEndian(0x0000000100'020000ull, 8)),
         [](const AudioMetaData& t) { EXPECT_EQ(t.DiskNumber, 1); EXPECT_EQ(t.DiskCount, 2); }},
        {"short trkn", Item("trkn", 0, BigEndian(0x00000003, 4)),
         [](const AudioMetaData& t) { EXPECT_EQ(t.TrackNumber, 3); EXPECT_EQ(t.TrackCount, 0); }},
        {"gnre 1", Item("gnre", 0, BigEndian(1, 2)), [](const AudioMetaData& t) { EXPECT_EQ(t.Genre.ToUTF8(), "Blues"); }},
        {"gnre 0", Item("gnre", 0, BigEndian(0, 2)), [](const AudioMetaData& t) { EXPECT_EQ(t.Genre.ToUTF8(), "Unknown"); }},
        {"gen", TextItem(kCopyright + "gen", "Jazz"), [](const AudioMetaData& t) { EXPECT_EQ(t.Genre.ToUTF8(), "Jazz"); }},
        {"day", TextItem(kCopyright + "day", "2009-05-12T07:00:00Z"), [](const AudioMetaData& t) { EXPECT_EQ(t.Year, 2009); }},
        {"day text", TextItem(kCopyright + "day", "May"), [](const AudioMetaData& t) { EXPECT_EQ(t.Year, 0); }},
        {"type code 2", Item(kCopyright + "nam", 2, "Hidden"),
         [](const AudioMetaData& t) {
             // A type code other than 1 is not read as text, so neither Title nor the AllTags
             // value gets "Hidden".
             EXPECT_EQ(t.Title.ToUTF8(), "");
             EXPECT_EQ(AllTagsText(t, "\xC2\xA9nam"), "");
         }},
        {"zero byte", TextItem(kCopyright + "alb", std::string("Cut\0Off", 7)),
         [](const AudioMetaData& t) { EXPECT_EQ(t.Album.ToUTF8(), "Cut"); }},
        {"letter case", TextItem(kCopyright + "art", "Lower") + Item("TRKN", 0, BigEndian(0x0000000500'060000ull, 8)),
         [](const AudioMetaData& t) {
             // Lowercase ©art and uppercase TRKN are still recognised, so item names are matched
             // without regard to case.
             EXPECT_EQ(t.Artist.ToUTF8(), "Lower");
             EXPECT_EQ(t.TrackNumber, 5);
             EXPECT_EQ(t.TrackCount, 6);
         }},
        {"later wins", TextItem(kCopyright + "aut", "First") + TextItem(kCopyright + "ART", "Second"),
         [](const AudioMetaData& t) { EXPECT_EQ(t.Artist.ToUTF8(), "Second"); }},
        {"others", TextItem(kCopyright + "wrt", "Comp") + TextItem(kCopyright + "grp", "Group") +
                       TextItem(kCopyright + "too", "Enc") + TextItem("cprt", "(C) Us"),
         [](const AudioMetaData& t) {
             EXPECT_EQ(t.Composer.ToUTF8(), "Comp");
             EXPECT_EQ(t.Grouping.ToUTF8(), "Group");
             EXPECT_EQ(t.EncoderUsed.ToUTF8(), "Enc");
             EXPECT_EQ(t.Copyright.ToUTF8(), "(C) Us");
         }},
        {"comments", TextItem(kCopyright + "cmt", "one") + TextItem("@inf", "two") + TextItem("desc", "three") +
                         TextItem(kCopyright + "lyr", "la la"),
         [](const AudioMetaData& t) {
             // ©cmt, @inf and desc each add a comment in the order read, with no language, and
             // ©lyr adds lyrics.
             ASSERT_EQ(t.Comments.size(), 3u);
             EXPECT_EQ(t.Comments[0]->value.ToUTF8(), "one");
             EXPECT_EQ(t.Comments[1]->value.ToUTF8(), "two");
             EXPECT_EQ(t.Comments[2]->value.ToUTF8(), "three");
             EXPECT_EQ(t.Comments[2]->Language.ToUTF8(), "");
             ASSERT_EQ(t.Lyrics.size(), 1u);
             EXPECT_EQ(t.Lyrics[0]->value.ToUTF8(), "la la");
         }},
        // An item atom of 12 bytes is too small to be read; 13 bytes is the smallest item.
        {"12 and 13 bytes", Atom("abcd", "1234") + Atom("wxyz", "12345"),
         [](const AudioMetaData& t) {
             // abcd totals 12 bytes, its header plus a 4-byte payload, and is not recorded.
             EXPECT_FALSE(t.AllTags->HasKey(Text("abcd")));
             // wxyz totals 13 bytes, and what is recorded is the byte after the first twelve, "5".
             EXPECT_EQ(AllTagsText(t, "wxyz"), "5");
         }},
        // "----" and "hdlr" are passed over; any other atom of 13 bytes or more is recorded.
        {"skipped and recorded", Item("----", 1, "mean") + Atom("free", std::string(8, '\0')),
         [](const AudioMetaData& t) {
             // The ---- item and the hdlr atom beside ilst give no key.
             EXPECT_FALSE(t.AllTags->HasKey(Text("----")));
             EXPECT_FALSE(t.AllTags->HasKey(Text("hdlr")));
             // free holds 16 bytes and, not being passed over, is recorded.
             EXPECT_TRUE(t.AllTags->HasKey(Text("free")));
         }},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds and reads its own file.
        c.check(ReadM4A(M4A(c.items)));
    }
}

TEST(MPEG4Reader, KeepsCoverBytesUnchanged) {
    std::string jpeg = "\xFF\xD8\xFF\xE0";
    jpeg += std::string(300, 'j');
    // Type code 13 with JPEG bytes; the picture keeps them as stored, and AllTags gets empty text
    // for covr.
    const AudioMetaData tag = ReadM4A(M4A(Item("covr", 13, jpeg)));
    ASSERT_EQ(tag.artwork.size(), 1u);
    EXPECT_EQ(tag.artwork[0]->RAWPictureData.Bytes(), jpeg);
    EXPECT_EQ(tag.artwork[0]->format, 0);
    EXPECT_EQ(AllTagsText(tag, "covr"), "");
}

// The older QuickTime text atom directly under "udta": 16-bit length, 16-bit language, text.
TEST(MPEG4Reader, ReadsQuickTimeTextAtoms) {
    // The payload is a text length of 5, a 16-bit language code, then the five text bytes, with no
    // data atom.
    const std::string text = Atom(kCopyright + "nam", BigEndian(5, 2) + BigEndian(0x55C4, 2) + "Hello");
    // Here udta sits directly in moov and holds no meta or ilst.
    const AudioMetaData tag = ReadM4A(Ftyp() + Atom("moov", Atom("udta", text)));
    EXPECT_EQ(tag.Title.Bytes(), "Hello");
    // The bytes are kept with no encoding attached.
    EXPECT_EQ(tag.Title.Encoding(), TextEncoding::None);
}

// Sizes that run past the end of a truncated file: only what the file holds is read.
TEST(MPEG4Reader, ReadsTruncatedAtomsUpToTheEnd) {
    // Each size claims almost 2 GB, and the file ends right after "Trunc". Sizes are cut back to
    // what remains, so the text is still read.
    const std::string data = BigEndian(0x7FFFFFF0, 4) + "data" + BigEndian(1, 4) + BigEndian(0, 4) + "Trunc";
    const std::string item = BigEndian(0x7FFFFFF8, 4) + kCopyright + "nam" + data;
    const std::string ilst = BigEndian(0x7FFFFFFF, 4) + "ilst" + item;
    // ilst sits directly in moov here, with no udta or meta between them.
    const AudioMetaData tag = ReadM4A(Ftyp() + BigEndian(0x7FFFFFFF, 4) + "moov" + ilst);
    EXPECT_EQ(tag.Title.ToUTF8(), "Trunc");
}

// An M4A written by ffmpeg (moov after mdat, as ffmpeg lays it out) and tagged by mutagen.
TEST(MPEG4Reader, ReadsWhatMutagenWrote) {
    test::TempDir dir;
    const auto m4a = dir / "tagged.m4a";
    const auto jpeg = dir / "cover.jpg";
    ASSERT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=16x16 -frames:v 1 " +
                        test::ShellQuote(jpeg.string())), 0);
    ASSERT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 -c:a aac " +
                        test::ShellQuote(m4a.string())), 0);
    // The script tags the file, reads it back and prints what mutagen sees as JSON, which the
    // checks below use as expected values.
    const std::string script =
        "import sys, json\n"
        "from mutagen.mp4 import MP4, MP4Cover\n"
        "f = MP4(sys.argv[1])\n"
        "f['\\xa9nam'] = ['Caf\\xe9 Song']; f['\\xa9ART'] = ['The Artist']; f['\\xa9alb'] = ['The Album']\n"
        "f['trkn'] = [(3, 12)]; f['disk'] = [(1, 2)]; f['\\xa9gen'] = ['Jazz']; f['\\xa9day'] = ['2011-04-01']\n"
        "f['\\xa9cmt'] = ['A comment']\n"
        "f['covr'] = [MP4Cover(open(sys.argv[2], 'rb').read(), imageformat=MP4Cover.FORMAT_JPEG)]\n"
        "f.save()\n"
        "g = MP4(sys.argv[1]).tags\n"
        "print(json.dumps({'title': g['\\xa9nam'][0], 'artist': g['\\xa9ART'][0], 'album': g['\\xa9alb'][0],\n"
        "  'track': list(g['trkn'][0]), 'disk': list(g['disk'][0]), 'genre': g['\\xa9gen'][0],\n"
        "  'day': g['\\xa9day'][0], 'comment': g['\\xa9cmt'][0], 'cover': len(g['covr'][0])}))\n";
    // kPython names the interpreter; the script goes in with -c, followed by the two file paths.
    const std::string out = test::Output(std::string(test::kPython) + " -c " + test::ShellQuote(script) + " " +
                                         test::ShellQuote(m4a.string()) + " " + test::ShellQuote(jpeg.string()));
    const nlohmann::json expected = nlohmann::json::parse(out);

    const AudioMetaData tag = test::ReadPath(m4a);
    EXPECT_EQ(tag.MetaDataKind(), 3);
    EXPECT_EQ(tag.Title.ToUTF8(), expected["title"].get<std::string>());
    EXPECT_EQ(tag.Artist.ToUTF8(), expected["artist"].get<std::string>());
    EXPECT_EQ(tag.Album.ToUTF8(), expected["album"].get<std::string>());
    EXPECT_EQ(tag.TrackNumber, expected["track"][0].get<int>());
    EXPECT_EQ(tag.TrackCount, expected["track"][1].get<int>());
    EXPECT_EQ(tag.DiskNumber, expected["disk"][0].get<int>());
    EXPECT_EQ(tag.DiskCount, expected["disk"][1].get<int>());
    EXPECT_EQ(tag.Genre.ToUTF8(), expected["genre"].get<std::string>());
    // The year comes from ©day 2011-04-01.
    EXPECT_EQ(tag.Year, 2011);
    ASSERT_EQ(tag.Comments.size(), 1u);
    EXPECT_EQ(tag.Comments[0]->value.ToUTF8(), expected["comment"].get<std::string>());
    ASSERT_EQ(tag.artwork.size(), 1u);
    // The cover bytes match the JPEG file exactly.
    EXPECT_EQ(tag.artwork[0]->RAWPictureData.Bytes(), test::ReadFileBytes(jpeg));
    EXPECT_EQ(tag.artwork[0]->RAWPictureData.LenB(), expected["cover"].get<std::size_t>());
}

// ffmpeg's own tags (moov after mdat) with a genre number written by mutagen as "gnre".
TEST(MPEG4Reader, ReadsWhatFfmpegWrote) {
    test::TempDir dir;
    const auto m4a = dir / "ffmpeg.m4a";
    ASSERT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 -c:a aac -metadata title=Tone "
                        "-metadata artist=Gen -metadata album=Rator -metadata track=4/9 -metadata date=1999 "
                        "-metadata comment=Hi -metadata composer=Comp " + test::ShellQuote(m4a.string())), 0);
    // ffmpeg puts "moov" after "mdat" unless asked to move it.
    const std::string bytes = test::ReadFileBytes(m4a);
    // If moov came first, the walk would never have to skip mdat, so the test insists on this
    // order.
    ASSERT_LT(bytes.find("mdat"), bytes.find("moov"));
    const AudioMetaData tag = test::ReadPath(m4a);
    EXPECT_EQ(tag.Title.ToUTF8(), "Tone");
    EXPECT_EQ(tag.Artist.ToUTF8(), "Gen");
    EXPECT_EQ(tag.Album.ToUTF8(), "Rator");
    EXPECT_EQ(tag.TrackNumber, 4);
    EXPECT_EQ(tag.TrackCount, 9);
    EXPECT_EQ(tag.Year, 1999);
    EXPECT_EQ(tag.Composer.ToUTF8(), "Comp");
    ASSERT_EQ(tag.Comments.size(), 1u);
    EXPECT_EQ(tag.Comments[0]->value.ToUTF8(), "Hi");
    // rfind with position 0 checks that the encoder text begins with "Lavf".
    EXPECT_TRUE(tag.EncoderUsed.ToUTF8().rfind("Lavf", 0) == 0) << tag.EncoderUsed.ToUTF8();
}

}  // namespace
