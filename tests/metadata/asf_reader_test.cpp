// ASF header reading: objects built byte by byte, and a WMA made by ffmpeg and tagged by mutagen.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"
#include "runtime/text.h"
#include "tests/metadata/read_helpers.h"
#include "tests/support/test_support.h"

namespace {

using test::LittleEndian;
using test::Wide;
using test::AsfGuid;


// Each GUID string is turned into object-id bytes by AsfGuid, and each name says which object it
// starts.
const std::string kHeader = "75B22630-668E-11CF-A6D9-00AA0062CE6C";
const std::string kContent = "75B22633-668E-11CF-A6D9-00AA0062CE6C";
const std::string kExtended = "D2D0A440-E307-11D2-97F0-00A0C95EA850";
const std::string kExtension = "5FBF03B5-A92E-11CF-8EE3-00C00C205365";
const std::string kLibrary = "44231C94-9498-49D1-A141-1D134E457054";
const std::string kPadding = "1806D474-CADF-4509-A4BA-9AABCB96AAE8";
const std::string kFileProperties = "8CABDCA1-A947-11CF-8EE4-00C00C205365";

std::string Object(const std::string& guid, const std::string& content) { return test::AsfObject(guid, content); }
// Builds the header object: its id, an 8-byte total size, a 4-byte object count, two bytes
// "\x01\x02", and then the child objects. The 30 counts the 16-byte id, 8-byte size, 4-byte count
// and 2 bytes. The count can be set apart from the real number of objects for the damage cases.
std::string Header(const std::vector<std::string>& objects, std::uint32_t count) {
    std::string body;
    for (const auto& o : objects) body += o;
    return AsfGuid(kHeader) + LittleEndian(30 + body.size(), 8) + LittleEndian(count, 4) + "\x01\x02" + body;
}
// Uses the real number of objects as the count.
std::string Header(const std::vector<std::string>& objects) { return Header(objects, static_cast<std::uint32_t>(objects.size())); }

std::string ContentDescription(const std::vector<std::string>& fields) {
    std::string lengths, texts;
    for (const auto& f : fields) {
        lengths += LittleEndian(f.size(), 2);
        texts += f;
    }
    return Object(kContent, lengths + texts);
}
// One attribute holds a name, an ASF data-type code and the raw value bytes.
struct Attribute {
    std::string name;
    int type;
    std::string value;
};
// Extended content description: a 2-byte count, then for each descriptor the name length, UTF-16
// name, type, 2-byte value length and value.
std::string Extended(const std::vector<Attribute>& attributes) {
    std::string body = LittleEndian(attributes.size(), 2);
    for (const auto& a : attributes) {
        const std::string name = Wide(a.name);
        body += LittleEndian(name.size(), 2) + name + LittleEndian(a.type, 2) + LittleEndian(a.value.size(), 2) + a.value;
    }
    return Object(kExtended, body);
}
// Metadata library record: two zero 2-byte fields, the name length, the type and a 4-byte value
// length, then the name and the value together. This order differs from the extended descriptors.
std::string Library(const std::vector<Attribute>& attributes) {
    std::string body = LittleEndian(attributes.size(), 2);
    for (const auto& a : attributes) {
        const std::string name = Wide(a.name);
        body += LittleEndian(0, 2) + LittleEndian(0, 2) + LittleEndian(name.size(), 2) + LittleEndian(a.type, 2) +
                LittleEndian(a.value.size(), 4) + name + a.value;
    }
    return Object(kLibrary, body);
}
// Header extension: a fixed GUID, a 2-byte field, then the 4-byte size of the nested objects,
// followed by the objects themselves.
std::string Extension(const std::string& nested) {
    return Object(kExtension, AsfGuid("ABD3D211-A9BA-11CF-8EE3-00C00C205365") + LittleEndian(6, 2) +
                                  LittleEndian(nested.size(), 4) + nested);
}
// A "WM/Picture" value: type, data length, MIME type and description (UTF-16LE), data.
std::string PictureValue(const std::string& data) {
    // The leading byte 3 is the picture type, which the mutagen test reads back as Type 3.
    return std::string(1, '\x03') + LittleEndian(data.size(), 4) + Wide("image/jpeg") + Wide("Front") + data;
}

// Each read goes through a temporary file named Track_Name.wma. When no title is read, the title
// comes from this name as "Track Name".
AudioMetaData Read(const std::string& bytes) {
    test::TempDir dir;
    return test::ReadBytes(dir, "Track_Name.wma", bytes);
}

// Returns the text form of one key's value in AllTags.
std::string AllTagsText(const AudioMetaData& tag, const std::string& key) {
    return tag.AllTags->Value(Text(key)).TextValue().Bytes();
}

TEST(ASFReader, ReadsTheContentDescription) {
    const std::string copyright = Wide("Us") + std::string(2, '\0');  // two NUL units keep one NUL
    // An object not used for tags comes first, so the walk has to step over it by its size before
    // reaching the content description.
    const AudioMetaData tag = Read(Header({Object(kFileProperties, std::string(80, '\x7F')),
                                           ContentDescription({Wide("Title"), Wide("Author", false), copyright,
                                                               Wide("Described"), Wide("PG")})}));
    // The result has kind 2, tag type "ASF" and version "0.0.0".
    EXPECT_EQ(tag.MetaDataKind(), 2);
    EXPECT_EQ(tag.TagType(), "ASF");
    EXPECT_EQ(tag.Title.ToUTF8(), "Title");
    EXPECT_EQ(tag.Artist.ToUTF8(), "Author");
    EXPECT_EQ(tag.Copyright.ToUTF8(), std::string("Us\0", 3));
    ASSERT_EQ(tag.Comments.size(), 1u);
    EXPECT_EQ(tag.Comments[0]->value.ToUTF8(), "Described");
    // The fifth field, rating, has no fixed property, so it lands in AllTags under "Rating".
    EXPECT_EQ(AllTagsText(tag, "Rating"), "PG");
    EXPECT_EQ(tag.TagVersion(), "0.0.0");
}

TEST(ASFReader, EmptyContentDescriptionReplacesTheTitle) {
    // Empty fields still count as read. Title becomes empty instead of "Track Name", one empty
    // comment is added, and the Rating key exists.
    const AudioMetaData tag = Read(Header({ContentDescription({"", "", "", "", ""})}));
    EXPECT_EQ(tag.Title.ToUTF8(), "");
    EXPECT_EQ(tag.Artist.ToUTF8(), "");
    ASSERT_EQ(tag.Comments.size(), 1u);
    EXPECT_EQ(tag.Comments[0]->value.ToUTF8(), "");
    EXPECT_TRUE(tag.AllTags->HasKey(Text("Rating")));
}

// One named case: the attributes of a single extended object and the checks run on what the reader
// makes of it.
struct AttributeCase {
    const char* what;
    std::vector<Attribute> attributes;
    std::function<void(const AudioMetaData&)> check;
};

// The type codes come from the case names: 0 text, 2 BOOL, 3 DWORD, 4 QWORD, 5 WORD and 6 GUID.
// The QWORD 0x100000005 reads as 2^32 + 5 = 4294967301. An unknown type gives empty text and the
// reader goes on to the next descriptor.
TEST(ASFReader, ReadsDescriptorsByType) {
    const std::vector<AttributeCase> cases = {
        {"DWORD track", {{"WM/TrackNumber", 3, LittleEndian(7, 4)}},
         [](const AudioMetaData& t) {
             EXPECT_EQ(t.TrackNumber, 7);
             EXPECT_EQ(AllTagsText(t, "WM/TrackNumber"), "7");
         }},
        {"text year", {{"WM/Year", 0, Wide("2004")}}, [](const AudioMetaData& t) { EXPECT_EQ(t.Year, 2004); }},
        {"year without digits", {{"WM/Year", 0, Wide("MMIV")}}, [](const AudioMetaData& t) { EXPECT_EQ(t.Year, 0); }},
        {"letter case", {{"wm/albumtitle", 0, Wide("Album")}}, [](const AudioMetaData& t) { EXPECT_EQ(t.Album.ToUTF8(), "Album"); }},
        {"genre id", {{"WM/Genre", 0, Wide("Rock")}, {"WM/GenreID", 0, Wide("17")}},
         [](const AudioMetaData& t) { EXPECT_EQ(t.Genre.ToUTF8(), "17"); }},
        {"QWORD", {{"Big", 4, LittleEndian(0x100000005ull, 8)}},
         [](const AudioMetaData& t) { EXPECT_EQ(AllTagsText(t, "Big"), "4294967301"); }},
        {"GUID then text", {{"Id", 6, AsfGuid(kPadding)}, {"WM/Composer", 0, Wide("Comp")}},
         [](const AudioMetaData& t) {
             EXPECT_EQ(AllTagsText(t, "Id"), kPadding);
             EXPECT_EQ(t.Composer.ToUTF8(), "Comp");
         }},
        {"BOOL and WORD", {{"Flag", 2, LittleEndian(1, 4)}, {"Word", 5, LittleEndian(65535, 2)}, {"WM/Publisher", 0, Wide("Pub")}},
         [](const AudioMetaData& t) {
             EXPECT_EQ(AllTagsText(t, "Flag"), "1");
             EXPECT_EQ(AllTagsText(t, "Word"), "65535");
             EXPECT_EQ(t.Publisher.ToUTF8(), "Pub");
         }},
        {"unknown type", {{"Odd", 9, "12345"}, {"WMFSDKVersion", 0, Wide("12.0")}},
         [](const AudioMetaData& t) {
             EXPECT_EQ(AllTagsText(t, "Odd"), "");
             EXPECT_EQ(t.EncoderUsed.ToUTF8(), "12.0");
         }},
        {"lyrics and copyright", {{"WM/Lyrics", 0, Wide("la")}, {"Copyright", 0, Wide("C")}, {"Title", 0, Wide("T")}},
         [](const AudioMetaData& t) {
             ASSERT_EQ(t.Lyrics.size(), 1u);
             EXPECT_EQ(t.Lyrics[0]->value.ToUTF8(), "la");
             EXPECT_EQ(t.Copyright.ToUTF8(), "C");
             EXPECT_EQ(t.Title.ToUTF8(), "T");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is read from its own file, and SCOPED_TRACE names the case in any failure.
        c.check(Read(Header({Extended(c.attributes)})));
    }
}

// The Content Description's Author is the track's artist; "WM/AlbumArtist" only fills an empty Artist.
TEST(ASFReader, AlbumArtistDoesNotReplaceTheAuthor) {
    const std::string cd = ContentDescription({Wide("T"), Wide("Track Artist"), "", "", ""});
    // With an Author present, the album artist is ignored. Without one, "Various" fills the empty
    // Artist.
    EXPECT_EQ(Read(Header({cd, Extended({{"WM/AlbumArtist", 0, Wide("Various")}})})).Artist.ToUTF8(), "Track Artist");
    EXPECT_EQ(Read(Header({Extended({{"WM/AlbumArtist", 0, Wide("Various")}})})).Artist.ToUTF8(), "Various");
}

TEST(ASFReader, ReadsTheMetadataLibraryInsideTheHeaderExtension) {
    // In the library, a BOOL value is 2 bytes long, where the extended descriptor uses 4.
    const std::string library = Library({{"Flag", 2, LittleEndian(1, 2)}, {"WM/AlbumTitle", 0, Wide("Lib")},
                                         {"WM/Picture", 1, PictureValue("second")}});
    // The first extension is empty, padding surrounds the library, and a content description
    // follows the extension, so reading goes on past the extension. Both pictures are kept as
    // artwork, while AllTags keeps the later one, "second".
    const AudioMetaData tag = Read(Header({Extension(""), Extended({{"WM/Picture", 1, PictureValue("first")}}),
                                           Extension(Object(kPadding, "pad") + library + Object(kPadding, "")),
                                           ContentDescription({Wide("After"), "", "", "", ""})}));
    EXPECT_EQ(AllTagsText(tag, "Flag"), "1");
    EXPECT_EQ(tag.Album.ToUTF8(), "Lib");
    EXPECT_EQ(tag.artwork.size(), 2u);
    EXPECT_EQ(AllTagsText(tag, "WM/Picture"), PictureValue("second"));
    EXPECT_EQ(tag.Title.ToUTF8(), "After");
}

TEST(ASFReader, ObjectCountZeroReadsNothing) {
    // With the count set to 0, the content description present in the bytes is never read. The
    // title falls back to the file name and AllTags stays empty.
    const AudioMetaData tag = Read(Header({ContentDescription({Wide("Unread"), "", "", "", ""})}, 0));
    EXPECT_EQ(tag.Title.ToUTF8(), "Track Name");
    EXPECT_EQ(tag.AllTags->Count(), 0u);
}

// Damaged headers end the walk; what was read before the damage stays.
TEST(ASFReader, StopsOnDamageAndKeepsWhatWasRead) {
    // Each case puts a valid title object before the damaged part, so "Kept" must survive whatever
    // the damage.
    const std::string title = ContentDescription({Wide("Kept"), "", "", "", ""});
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"count beyond the file", Header({title}, 0x7FFFFFFF)},
        {"object size below its header", Header({title, AsfGuid(kPadding) + LittleEndian(3, 8), ContentDescription({Wide("Lost"), "", "", "", ""})})},
        {"descriptor count beyond the file", Header({title, Object(kExtended, LittleEndian(0xFFFF, 2))}, 5)},
        {"extension data beyond the file", Header({title, Object(kExtension, AsfGuid(kPadding) + LittleEndian(6, 2) + LittleEndian(0xFFFFFFFF, 4))})},
        {"record count beyond the file", Header({title, Extension(Object(kLibrary, LittleEndian(0xFFFF, 2)))}, 9)},
        {"record data length of 4 GiB", Header({title, Extension(Object(kLibrary, LittleEndian(1, 2) + LittleEndian(0, 4) +
                                                                      LittleEndian(2, 2) + LittleEndian(0, 2) +
                                                                      LittleEndian(0xFFFFFFFF, 4) + std::string("A\0xyz", 5)))})},
        {"nested size below its header", Header({title, Extension(AsfGuid(kPadding) + LittleEndian(0, 8) + std::string(30, '\0'))}, 3)},
    };
    for (const auto& [what, bytes] : cases) {
        const AudioMetaData tag = Read(bytes);
        EXPECT_EQ(tag.Title.ToUTF8(), "Kept") << what;
    }
    // The object count is signed: 2^31 or more reads no object.
    EXPECT_EQ(Read(Header({title}, 0x80000000u)).Title.ToUTF8(), "Track Name");
}

// A WMA made by ffmpeg; mutagen adds the year and a picture as ASF attributes.
TEST(ASFReader, ReadsWhatFfmpegAndMutagenWrote) {
    test::TempDir dir;
    const auto wma = dir / "tagged.wma";
    const auto jpeg = dir / "cover.jpg";
    // Makes a one-frame 16 by 16 JPEG and a one-second WMA with tags set by ffmpeg. Both external
    // tools must be installed for the test to pass.
    ASSERT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=blue:s=16x16 -frames:v 1 " +
                        test::ShellQuote(jpeg.string())), 0);
    ASSERT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 -c:a wmav2 -metadata title=WTitle "
                        "-metadata artist=WArtist -metadata album=WAlbum -metadata genre=Rock -metadata track=7 " +
                        test::ShellQuote(wma.string())), 0);
    // The script adds the year and a picture whose blob uses the same layout as PictureValue, with
    // description "Cover". It then prints every other tag as JSON, as mutagen reads them back.
    const std::string script =
        "import sys, json, struct\n"
        "from mutagen.asf import ASF, ASFByteArrayAttribute\n"
        "f = ASF(sys.argv[1])\n"
        "f['WM/Year'] = ['2004']\n"
        "data = open(sys.argv[2], 'rb').read()\n"
        "blob = struct.pack('<BI', 3, len(data)) + 'image/jpeg\\0'.encode('utf-16-le') + 'Cover\\0'.encode('utf-16-le') + data\n"
        "f['WM/Picture'] = [ASFByteArrayAttribute(blob)]\n"
        "f.save()\n"
        "g = ASF(sys.argv[1])\n"
        "print(json.dumps({k: str(v[0]) for k, v in g.tags.items() if k != 'WM/Picture'}))\n";
    const nlohmann::json expected = nlohmann::json::parse(test::Output(
        std::string(test::kPython) + " -c " + test::ShellQuote(script) + " " + test::ShellQuote(wma.string()) + " " +
        test::ShellQuote(jpeg.string())));

    // Each field is compared with mutagen's value under the matching ASF name, such as Author for
    // Artist and WM/AlbumTitle for Album.
    const AudioMetaData tag = test::ReadPath(wma);
    EXPECT_EQ(tag.MetaDataKind(), 2);
    EXPECT_EQ(tag.Title.ToUTF8(), expected["Title"].get<std::string>());
    EXPECT_EQ(tag.Artist.ToUTF8(), expected["Author"].get<std::string>());
    EXPECT_EQ(tag.Album.ToUTF8(), expected["WM/AlbumTitle"].get<std::string>());
    EXPECT_EQ(tag.Genre.ToUTF8(), expected["WM/Genre"].get<std::string>());
    EXPECT_EQ(std::to_string(tag.TrackNumber), expected["WM/TrackNumber"].get<std::string>());
    EXPECT_EQ(std::to_string(tag.Year), expected["WM/Year"].get<std::string>());
    ASSERT_EQ(tag.artwork.size(), 1u);
    // The picture's raw data equals the JPEG file byte for byte, and its description is "Cover"
    // without the terminating NUL.
    EXPECT_EQ(tag.artwork[0]->RAWPictureData.Bytes(), test::ReadFileBytes(jpeg));
    EXPECT_EQ(tag.artwork[0]->Type, 3);
    EXPECT_EQ(tag.artwork[0]->format, 1);
    EXPECT_EQ(tag.artwork[0]->Description.ToUTF8(), "Cover");
}

}  // namespace
