// Tags written by WriteTo and read back by our own reader.
#include <gtest/gtest.h>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Each picture starts with its format's signature bytes and is filled out to 48 and 44 bytes, so
// the byte comparison after reading covers a non-empty payload including its leading signature.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, 'p');
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, 'j');

// Builds a multi-language text item, wrapping its value, language and description in Text.
std::shared_ptr<AudioMultiLanguageStringObject> Item(const std::string& value, const std::string& language,
                                                     const std::string& description) {
    return std::make_shared<AudioMultiLanguageStringObject>(Text(value), Text(language), Text(description));
}

// Sets every field the round trip compares. The title is non-ASCII, and track and disk both carry
// a count. There are two comments, one long with a description and one without, plus one lyric and
// two pictures. The first picture is format 2, type 3, with a description and the PNG bytes; the
// second is format 1, type 4, with the JPEG bytes and no description.
void Fill(AudioMetaData& m) {
    m.Title = Text("T\xC3\xADtulo \xE2\x80\x93 one");
    m.Artist = Text("Artist");
    m.Album = Text("Album");
    m.TrackNumber = 3;
    m.TrackCount = 12;
    m.Year = 1999;
    m.Genre = Text("Rock");
    m.Composer = Text("Composer");
    m.EncoderUsed = Text("Encoder");
    m.DiskNumber = 1;
    m.DiskCount = 2;
    m.Grouping = Text("Grouping");
    m.Publisher = Text("Publisher");
    m.Copyright = Text("2024 Someone");
    // 200 c characters, a space and a three-byte check mark make a 204-byte comment that is not
    // pure ASCII.
    m.Comments.push_back(Item(std::string(200, 'c') + " \xE2\x9C\x93", "eng", "desc"));
    m.Comments.push_back(Item("second", "deu", ""));
    m.Lyrics.push_back(Item("la la", "eng", ""));
    auto cover = std::make_shared<AudioPictureObject>();
    cover->format = 2;
    cover->Type = 3;
    cover->Description = Text("Front");
    cover->RAWPictureData = Text::Raw(kPng);
    m.artwork.push_back(cover);
    auto back = std::make_shared<AudioPictureObject>();
    back->format = 1;
    back->Type = 4;
    back->RAWPictureData = Text::Raw(kJpeg);
    m.artwork.push_back(back);
}

// Compares the items pairwise by index, so the reader must return them in the order they were
// written. The ASSERT on size leaves only this helper, and the version goes into every failure
// message.
void ExpectSameTexts(const std::vector<std::shared_ptr<AudioMultiLanguageStringObject>>& read,
                     const std::vector<std::shared_ptr<AudioMultiLanguageStringObject>>& written, int version) {
    ASSERT_EQ(read.size(), written.size()) << version;
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->value.ToUTF8(), written[i]->value.ToUTF8()) << version;
        EXPECT_EQ(read[i]->Language.ToUTF8(), written[i]->Language.ToUTF8()) << version;
        EXPECT_EQ(read[i]->Description.ToUTF8(), written[i]->Description.ToUTF8()) << version;
    }
}

}  // namespace

TEST(RoundTrip, EveryVersionReadsBackWhatWasWritten) {
    // For each minor version 2, 3 and 4, a fresh file is written and read back.
    for (int version : {2, 3, 4}) {
        test::TempDir dir;
        const fs::path file = test::MakeMp3(dir / "a.mp3", 0.5);
        // The third constructor argument picks the minor version, which TagVersion later reports
        // as 2.<version>.0.
        AudioMetaData written(1, 2, version);
        Fill(written);
        FolderItem f(file);
        ASSERT_TRUE(written.WriteTo(&f)) << version;

        // A separate object, built the way reading objects are built here, so every value it holds
        // must come from the file.
        AudioMetaData read(nullptr, false);
        read.Read(&f, false);
        EXPECT_EQ(read.TagVersion(), "2." + std::to_string(version) + ".0");
        EXPECT_EQ(read.Title.ToUTF8(), written.Title.ToUTF8()) << version;
        EXPECT_EQ(read.Artist.ToUTF8(), "Artist");
        EXPECT_EQ(read.Album.ToUTF8(), "Album");
        EXPECT_EQ(read.TrackNumber, 3);
        EXPECT_EQ(read.TrackCount, 12);
        EXPECT_EQ(read.Year, 1999);
        EXPECT_EQ(read.Genre.ToUTF8(), "Rock");
        EXPECT_EQ(read.Composer.ToUTF8(), "Composer");
        EXPECT_EQ(read.EncoderUsed.ToUTF8(), "Encoder");
        EXPECT_EQ(read.DiskNumber, 1);
        EXPECT_EQ(read.DiskCount, 2);
        EXPECT_EQ(read.Grouping.ToUTF8(), "Grouping");
        EXPECT_EQ(read.Publisher.ToUTF8(), "Publisher");
        EXPECT_EQ(read.Copyright.ToUTF8(), "2024 Someone");
        ExpectSameTexts(read.Comments, written.Comments, version);
        ExpectSameTexts(read.Lyrics, written.Lyrics, version);
        ASSERT_EQ(read.artwork.size(), 2u) << version;
        // Pictures must come back in the order written, with the same format, type, description
        // and exact bytes.
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(read.artwork[i]->format, written.artwork[i]->format) << version;
            EXPECT_EQ(read.artwork[i]->Type, written.artwork[i]->Type) << version;
            EXPECT_EQ(read.artwork[i]->Description.ToUTF8(), written.artwork[i]->Description.ToUTF8()) << version;
            EXPECT_EQ(read.artwork[i]->RAWPictureData.Bytes(), written.artwork[i]->RAWPictureData.Bytes()) << version;
        }
    }
}

// The (1, 1, 1) object writes a v1 record, which the reader reports as version 1.1.0. Only fields
// a v1 record can hold are set, and for the one comment only its value is compared.
TEST(RoundTrip, ID3v1ReadsBackWhatWasWritten) {
    test::TempDir dir;
    const fs::path file = test::MakeMp3(dir / "a.mp3", 0.5);
    AudioMetaData written(1, 1, 1);
    written.Title = Text("Title");
    written.Artist = Text("Artist");
    written.Album = Text("Album");
    written.Year = 2001;
    written.TrackNumber = 7;
    written.Genre = Text("Blues");
    written.Comments.push_back(Item("comment", "", ""));
    FolderItem f(file);
    ASSERT_TRUE(written.WriteTo(&f));
    AudioMetaData read(nullptr, false);
    read.Read(&f, false);
    EXPECT_EQ(read.TagVersion(), "1.1.0");
    EXPECT_EQ(read.Title.ToUTF8(), "Title");
    EXPECT_EQ(read.Artist.ToUTF8(), "Artist");
    EXPECT_EQ(read.Album.ToUTF8(), "Album");
    EXPECT_EQ(read.Year, 2001);
    EXPECT_EQ(read.TrackNumber, 7);
    EXPECT_EQ(read.Genre.ToUTF8(), "Blues");
    ASSERT_EQ(read.Comments.size(), 1u);
    EXPECT_EQ(read.Comments[0]->value.ToUTF8(), "comment");
}

// The tag comes from mutagen rather than from WriteTo. It holds a TIT2 frame, a TPE2 frame that
// has no field on the object, a TXXX frame, and 1024 bytes of padding.
TEST(RoundTrip, AnObjectReadFromAFileWritesItsOtherFramesBack) {
    test::TempDir dir;
    const fs::path file = test::MakeMp3(dir / "a.mp3", 0.5);
    // A v2.3 tag written by another tagger, with a frame we do not interpret (TPE2) and padding.
    const std::string script =
        "import sys\nfrom mutagen.id3 import ID3, TIT2, TPE2, TXXX\n"
        "t = ID3()\nt.add(TIT2(encoding=1, text='Old'))\nt.add(TPE2(encoding=1, text='Band \\u00e9'))\n"
        "t.add(TXXX(encoding=3, desc='key', text='value'))\nt.save(sys.argv[1], v2_version=3, padding=lambda info: 1024)\n";
    test::WriteFileBytes(dir / "tag.py", script);
    ASSERT_EQ(test::Run(std::string(test::kPython) + " " + test::ShellQuote((dir / "tag.py").string()) + " " +
                        test::ShellQuote(file.string())),
              0);
    FolderItem f(file);
    AudioMetaData m(nullptr, false);
    m.Read(&f, false);
    ASSERT_EQ(m.Title.ToUTF8(), "Old");
    // A frame with no field of its own still lands in AllTags under its frame ID. Its text bytes
    // are saved so they can be compared after the rewrite.
    ASSERT_TRUE(m.AllTags->HasKey(Text("TPE2")));
    const std::string band = m.AllTags->Value(Text("TPE2")).TextValue().Bytes();
    // The size before the write. An unchanged size afterwards shows that the new tag went into the
    // old tag's padding without moving the audio.
    const auto sizeBefore = fs::file_size(file);

    m.Title = Text("New");
    // Only the title changes. WriteTo on an object that was read from the file must still carry
    // TPE2 and TXXX into the new tag.
    ASSERT_TRUE(m.WriteTo(&f));
    EXPECT_EQ(fs::file_size(file), sizeBefore);  // in place, inside the old padding

    AudioMetaData again(nullptr, false);
    again.Read(&f, false);
    EXPECT_EQ(again.Title.ToUTF8(), "New");
    EXPECT_EQ(again.AllTags->Value(Text("TPE2")).TextValue().Bytes(), band);
    // mutagen reads the rewritten file on its own. True means TPE2's text kept its accented
    // letter; the TXXX value under key and the new title must follow it.
    const std::string out = test::Output(std::string(test::kPython) +
                                         " -c \"import sys; from mutagen.id3 import ID3; t = ID3(sys.argv[1]); "
                                         "print(t['TPE2'].text[0] == 'Band \\u00e9', t['TXXX:key'].text[0], t['TIT2'].text[0])\" " +
                                         test::ShellQuote(file.string()));
    EXPECT_EQ(out, "True value New\n");
}
