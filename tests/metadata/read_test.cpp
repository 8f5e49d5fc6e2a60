// AudioMetaData.Read: kind detection, the title from the file name, the ID3v1 record, the log.
#include <gtest/gtest.h>

#include <cstdlib>

#include "metadata/audio_metadata.h"
#include "runtime/folder_item.h"
#include "runtime/runtime_exception.h"
#include "tests/metadata/metadata_test_access.h"
#include "tests/support/test_support.h"

namespace {

// Cuts or pads the text with NULs to exactly size bytes, so Record always comes to 3 + 30 + 30 +
// 30 + 4 + 28 + 2 + 1 = 128 bytes.
std::string Field(const std::string& text, std::size_t size) {
    std::string out = text.substr(0, size);
    out.resize(size, '\0');
    return out;
}

// A 128-byte ID3v1.1 record.
std::string Record(const std::string& title, const std::string& artist = "", const std::string& album = "",
                   const std::string& year = "", const std::string& comment = "", std::string track = std::string(2, '\0'),
                   int genre = 255) {
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + Field(year, 4) + Field(comment, 28) + track +
           static_cast<char>(genre);
}

// Reads with logging off; the second argument to Read turns on the desktop log, as
// DumpLogOnTheDesktop shows.
std::unique_ptr<AudioMetaData> ReadBytes(const test::TempDir& dir, const std::string& name, const std::string& bytes) {
    const auto path = dir / name;
    test::WriteFileBytes(path, bytes);
    auto tag = std::make_unique<AudioMetaData>(nullptr, false);
    FolderItem f(path);
    tag->Read(&f, false);
    return tag;
}

}  // namespace

// Kinds found: 1 for an ID3 prefix (major 2) or a trailing 128-byte record (major 1), 2 for ASF, 3
// for MP4, 4 for AIFF, 5 for WAV and 0 for none. Lower case "id3" and "tag" are accepted, a
// trailing record outranks a RIFF header, a file that is nothing but the record counts, and 127
// bytes or a cut-off GUID match nothing.
TEST(Read, KindDetection) {
    const std::string guid = test::Bytes({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
    const struct {
        const char* what;
        std::string bytes;
        int kind;
        int major;
        const char* type;
    } cases[] = {
        {"ID3 at start", "ID3" + std::string(50, '\0'), 1, 2, "ID3"},
        {"lower-case id3", "id3" + std::string(50, '\0'), 1, 2, "ID3"},
        {"ID3v1 record", std::string(10, 'x') + Record("t"), 1, 1, "ID3"},
        {"lower-case tag", std::string(10, 'x') + "tag" + Record("t").substr(3), 1, 1, "ID3"},
        {"MPEG-4", std::string("\0\0\0\x20" "ftypM4A ", 12) + std::string(30, '\0'), 3, 2, "Quicktime/MP4"},
        {"AIFF", "FORM" + std::string(4, '\0') + "AIFF" + std::string(30, '\0'), 4, 0, "AIFF"},
        {"WAV", "RIFF" + std::string(4, '\0') + "WAVE" + std::string(30, '\0'), 5, 0, "WAV"},
        {"ASF", guid + std::string(30, '\0'), 2, 0, "ASF"},
        {"WAV ending in an ID3v1 record", "RIFF" + std::string(30, '\0') + Record("t"), 1, 1, "ID3"},
        {"0 bytes", "", 0, 0, "[none]"},
        {"3 bytes", "abc", 0, 0, "[none]"},
        {"ID", "ID", 0, 0, "[none]"},
        {"127 bytes", std::string(127, 'T'), 0, 0, "[none]"},
        {"TAG at the start of a 128-byte file", Record("t"), 1, 1, "ID3"},
        {"ASF GUID cut short", guid.substr(0, 10), 0, 0, "[none]"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        auto tag = ReadBytes(dir, "file.bin", c.bytes);
        EXPECT_EQ(tag->MetaDataKind(), c.kind) << c.what;
        EXPECT_EQ(tag->TAGMajorVersion, c.major) << c.what;
        EXPECT_EQ(tag->TagType(), c.type) << c.what;
        // Error is 6 exactly when no kind is found, and AllTags exists after any read of an
        // existing file.
        EXPECT_EQ(tag->Error, c.kind == 0 ? 6 : 0) << c.what;
        ASSERT_NE(tag->AllTags, nullptr) << c.what;
    }
}

// The title comes from the file name without its last extension, with underscores and hyphens
// turned into spaces: "Track_01 - Intro" gives space, space-for-hyphen and space, so three spaces
// in a row. Other spaces and UTF-8 bytes are kept, and ".mp3" leaves an empty title.
TEST(Read, TitleFromFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"01_My-Song.mp3", "01 My Song"},
        {"a.b.mp3", "a.b"},
        {"Track_01 - Intro.MP3", "Track 01   Intro"},
        {"noextension", "noextension"},
        {".mp3", ""},
        {"notes.txt", "notes"},
        {"  spaced  .txt", "  spaced  "},
        {"\xC3\xA9t\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9"},
    };
    test::TempDir dir;
    for (const auto& [name, title] : cases) {
        auto tag = ReadBytes(dir, name, "plain text\n");
        EXPECT_EQ(tag->Title.Bytes(), title) << name;
        EXPECT_EQ(tag->Error, 6);
        EXPECT_EQ(tag->AllTags->Count(), 0u);
    }
}

// Artist padding spaces are trimmed, the two track bytes 00 07 give 7, genre 17 gives "Rock", and
// the comment has an empty language and description; the v1 fields do not go into AllTags.
TEST(Read, ID3v1Record) {
    test::TempDir dir;
    const std::string audio(400, '\x55');
    auto tag = ReadBytes(dir, "song.mp3",
                         audio + Record("Title", "  Artist  ", "Album", "2004", "Comment", test::Bytes({0, 7}), 17));
    EXPECT_EQ(tag->MetaDataKind(), 1);
    EXPECT_EQ(tag->TagVersion(), "1.1.0");
    EXPECT_EQ(tag->Title.Bytes(), "Title");
    EXPECT_EQ(tag->Artist.Bytes(), "Artist");
    EXPECT_EQ(tag->Album.Bytes(), "Album");
    EXPECT_EQ(tag->Year, 2004);
    ASSERT_EQ(tag->Comments.size(), 1u);
    EXPECT_EQ(tag->Comments[0]->value.Bytes(), "Comment");
    EXPECT_EQ(tag->Comments[0]->Language.Bytes(), "");
    EXPECT_EQ(tag->Comments[0]->Description.Bytes(), "");
    EXPECT_EQ(tag->TrackNumber, 7);
    EXPECT_EQ(tag->Genre.Bytes(), "Rock");
    EXPECT_EQ(tag->AllTags->Count(), 0u);
    EXPECT_EQ(tag->FileFlags, 0);
}

// The two track bytes are read as a signed big-endian 16-bit value: 01 00 gives 256, FF FF gives
// -1, and "AB" gives 0x4142 = 16706 while the 28-byte comment stays whole. Genres up to 125 have
// names and 126 is "Unknown"; the year keeps its leading digits ("19ab" gives 19); Latin-1 E9
// becomes UTF-8 C3 A9; an all-zero title overrides the title taken from the file name.
TEST(Read, ID3v1FieldEdgeCases) {
    test::TempDir dir;
    const struct {
        const char* what;
        std::string record;
        std::string title;
        int year;
        int track;
        const char* genre;
        std::string comment;
    } cases[] = {
        {"all-zero title replaces the name", Record(""), "", 0, 0, "Unknown", ""},
        {"inner NUL removed", Record(std::string("Song\0XY", 7)), "SongXY", 0, 0, "Unknown", ""},
        {"track 01 00", Record("t", "", "", "", "", test::Bytes({1, 0})), "t", 0, 256, "Unknown", ""},
        {"track FF FF", Record("t", "", "", "", "", test::Bytes({0xFF, 0xFF})), "t", 0, -1, "Unknown", ""},
        {"ID3v1.0 comment runs into the track", Record("t", "", "", "", std::string(28, 'c'), "AB"), "t", 0, 16706,
         "Unknown", std::string(28, 'c')},
        {"genre 0", Record("t", "", "", "", "", std::string(2, '\0'), 0), "t", 0, 0, "Blues", ""},
        {"genre 125", Record("t", "", "", "", "", std::string(2, '\0'), 125), "t", 0, 0, "Dance Hall", ""},
        {"genre 126", Record("t", "", "", "", "", std::string(2, '\0'), 126), "t", 0, 0, "Unknown", ""},
        {"year digits", Record("t", "", "", "1999"), "t", 1999, 0, "Unknown", ""},
        {"year with text", Record("t", "", "", "19ab"), "t", 19, 0, "Unknown", ""},
        {"Latin-1 title", Record("Caf\xE9"), "Caf\xC3\xA9", 0, 0, "Unknown", ""},
    };
    for (const auto& c : cases) {
        // Ten filler bytes put the record at the end of a file longer than 128 bytes.
        auto tag = ReadBytes(dir, "x.mp3", std::string(10, '\x55') + c.record);
        EXPECT_EQ(tag->Title.Bytes(), c.title) << c.what;
        EXPECT_EQ(tag->Year, c.year) << c.what;
        EXPECT_EQ(tag->TrackNumber, c.track) << c.what;
        EXPECT_EQ(tag->Genre.Bytes(), c.genre) << c.what;
        ASSERT_EQ(tag->Comments.size(), 1u) << c.what;
        EXPECT_EQ(tag->Comments[0]->value.Bytes(), c.comment) << c.what;
    }
}

// The ID3 header comes first and declares a size of zero: the trailing record is then not read at
// all, so there are no comments and the title still comes from the file name.
TEST(Read, ID3v2TagWinsOverID3v1Record) {
    test::TempDir dir;
    const std::string header = test::Bytes({'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0});
    auto tag = ReadBytes(dir, "both.mp3", header + std::string(200, '\x55') + Record("v1 title", "", "", "", "c"));
    EXPECT_EQ(tag->TAGMajorVersion, 2);
    EXPECT_TRUE(tag->Comments.empty());
    EXPECT_EQ(tag->Title.Bytes(), "both");
}

// A null file only clears Error; a missing file or a folder leaves the fields unchanged and
// AllTags null.
TEST(Read, NilOrUnopenableFileLeavesTheObjectAlone) {
    AudioMetaData tag(nullptr, false);
    tag.Error = 3;
    tag.Read(nullptr, false);
    EXPECT_EQ(tag.Error, 0);
    EXPECT_EQ(tag.AllTags, nullptr);

    test::TempDir dir;
    FolderItem missing(dir / "missing.mp3");
    tag.Artist = Text("kept");
    tag.Read(&missing, false);
    EXPECT_EQ(tag.Error, 0);
    EXPECT_EQ(tag.Artist.Bytes(), "kept");
    EXPECT_EQ(tag.AllTags, nullptr);
    FolderItem folder(dir.Path());
    tag.Read(&folder, false);
    EXPECT_EQ(tag.AllTags, nullptr);
}

// Reading a second file clears what the first read set, including artist, comments and version,
// and then takes the title from the new name.
TEST(Read, SecondReadStartsAfresh) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "a.mp3", std::string(10, '\x55') + Record("A", "Artist A", "", "", "first"));
    test::WriteFileBytes(dir / "b.txt", "no tag here");
    AudioMetaData tag(nullptr, false);
    FolderItem a(dir / "a.mp3");
    FolderItem b(dir / "b.txt");
    tag.Read(&a, false);
    ASSERT_EQ(tag.MetaDataKind(), 1);
    tag.Read(&b, false);
    EXPECT_EQ(tag.MetaDataKind(), 0);
    EXPECT_EQ(tag.Error, 6);
    EXPECT_EQ(tag.Artist.Bytes(), "");
    EXPECT_TRUE(tag.Comments.empty());
    EXPECT_EQ(tag.Title.Bytes(), "b");
    EXPECT_EQ(tag.TagVersion(), "0.0.0");
}

// One MiB of filler ahead of the record would show up in the totals if the reader scanned the
// file, so the count confirms it asks only for the detection bytes and the record's fields.
TEST(Read, ID3v1ReadAsksOnlyForTheNamedBytes) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "s.mp3", std::string(1 << 20, '\x55') + Record("t", "a", "b", "2000", "c", test::Bytes({0, 1}), 1));
    std::uint64_t asked = 0;
    std::uint64_t largest = 0;
    // ReadObserver is shared by the whole process, so it is cleared right after the read.
    BinaryStream::ReadObserver = [&](std::uint64_t, std::uint64_t count) {
        asked += count;
        largest = std::max(largest, count);
    };
    AudioMetaData tag(nullptr, false);
    FolderItem f(dir / "s.mp3");
    tag.Read(&f, false);
    BinaryStream::ReadObserver = nullptr;
    EXPECT_EQ(tag.Title.Bytes(), "t");
    // Detection: "ID3" (3) and "TAG" (3); the record: 30 + 30 + 30 + 4 + 28 + 2 + 1.
    EXPECT_EQ(asked, 3u + 3u + 125u);
    EXPECT_EQ(largest, 30u);
}

TEST(Read, GUIDText) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "g", test::Bytes({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C, 0x01, 0x02}));
    auto s = BinaryStream::Open(dir / "g", false);
    AudioMetaData m(nullptr, false);
    // The first three groups are read low byte first (30 26 B2 75 becomes 75B22630) and the last
    // two in file order.
    EXPECT_EQ(AudioMetaDataTestAccess::ReadGUID(m, *s).Bytes(), "75B22630-668E-11CF-A6D9-00AA0062CE6C");
    // The stream goes back to big-endian after the read, so the next two bytes read as 0x0102.
    EXPECT_FALSE(s->LittleEndian);  // restored
    EXPECT_EQ(s->Position(), 16u);
    EXPECT_EQ(s->ReadUInt16(), 0x0102u);
}

TEST(Read, DumpLogOnTheDesktop) {
    test::TempDir home;
    const std::string desktop = (home.Path() / "Desktop").string();
    std::filesystem::create_directories(desktop);
    // The log goes to AudioMetaData.log in the folder named by XDG_DESKTOP_DIR, which is set here
    // for the process and unset at the end.
    setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    test::WriteFileBytes(home / "a.mp3", std::string(10, '\x55') + Record("t"));
    FolderItem f(home / "a.mp3");
    AudioMetaData quiet(nullptr, false);
    quiet.Read(&f, false);
    EXPECT_FALSE(std::filesystem::exists(desktop + "/AudioMetaData.log"));

    AudioMetaData logged(nullptr, false);
    logged.Read(&f, true);
    EXPECT_TRUE(AudioMetaDataTestAccess::DumpAllTags(logged));
    const std::string log = test::ReadFileBytes(desktop + "/AudioMetaData.log");
    // For this file the log is the path line followed by the picture count.
    EXPECT_EQ(log, "File: " + (home / "a.mp3").string() + "\nPicture Count: 0\n");
    logged.Read(&f, true);  // appends, never empties
    EXPECT_EQ(test::ReadFileBytes(desktop + "/AudioMetaData.log"), log + log);

    // A log that cannot be opened (a file stands where the Desktop folder must be) raises to the caller.
    std::filesystem::remove_all(desktop);
    test::WriteFileBytes(desktop, "not a folder");
    AudioMetaData failing(nullptr, false);
    // Read lets the failure to open the log reach its caller as a NilObjectException.
    EXPECT_THROW(failing.Read(&f, true), NilObjectException);
    unsetenv("XDG_DESKTOP_DIR");
}
