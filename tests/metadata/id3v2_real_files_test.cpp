// ID3v2.3 and ID3v2.4 tags written by mutagen (python3-mutagen) into MP3s made by ffmpeg,
// read back through AudioMetaData and tagdump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"
#include "tests/support/test_support.h"

namespace {

// Tags path with mutagen; v2 is 3 or 4.
const char* kTagScript = R"PY(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TPOS, TCON, TDRC, TYER, COMM, USLT, APIC, TCOM, TBPM, TPUB, TCOP, TIT1, TPE4, TSSE
path, version, cover = sys.argv[1], int(sys.argv[2]), sys.argv[3]
tags = ID3()
tags.add(TIT2(encoding=1, text=["T\u00eftle \u2603"]))
if version == 4:
    tags.add(TPE1(encoding=3, text=["Art\u00efst", "Second"]))
    tags.add(TDRC(encoding=3, text=["2004-05-06"]))
else:
    tags.add(TPE1(encoding=0, text=["Art\u00efst"]))
    tags.add(TYER(encoding=0, text=["2004"]))
tags.add(TALB(encoding=1, text=["Album"]))
tags.add(TRCK(encoding=0, text=["3/12"]))
tags.add(TPOS(encoding=0, text=["1/2"]))
tags.add(TCON(encoding=0, text=["(17)"]))
tags.add(TCOM(encoding=1, text=["Composer"]))
tags.add(TBPM(encoding=0, text=["120"]))
tags.add(TPUB(encoding=0, text=["Publisher"]))
tags.add(TCOP(encoding=0, text=["2004 Someone"]))
tags.add(TIT1(encoding=0, text=["Group"]))
tags.add(TPE4(encoding=0, text=["Remixer"]))
tags.add(TSSE(encoding=0, text=["Encoder"]))
tags.add(COMM(encoding=1, lang="eng", desc="D\u00e9sc", text=["First comment \u00e9"]))
tags.add(COMM(encoding=1, lang="deu", desc="", text=["Zweiter"]))
tags.add(USLT(encoding=1, lang="eng", desc="", text="Some lyrics"))
tags.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="Front", data=open(cover, "rb").read()))
tags.save(path, v2_version=version, padding=lambda info: 64)
)PY";

// Parameterised by the ID3v2 minor version, 3 or 4, which is handed to the script as its second
// argument.
class RealFiles : public testing::TestWithParam<int> {};

// Builds a short MP3 and a one-frame JPEG with ffmpeg and tags the MP3 with the script above. It
// then checks that AudioMetaData and the tagdump tool both read back what the script wrote.
TEST_P(RealFiles, ReadsWhatMutagenWrote) {
    const int version = GetParam();
    test::TempDir dir;
    const auto mp3 = test::MakeMp3(dir / "song.mp3", 0.2);
    const auto cover = dir / "cover.jpg";
    // ffmpeg picks the JPEG encoder from the .jpg extension and writes a single 32x32 frame.
    ASSERT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x32 -frames:v 1 " +
                        test::ShellQuote(cover.string())), 0);
    test::WriteFileBytes(dir / "tag.py", kTagScript);
    ASSERT_EQ(test::Run(std::string(test::kPython) + " " + test::ShellQuote((dir / "tag.py").string()) + " " +
                        test::ShellQuote(mp3.string()) + " " + std::to_string(version) + " " +
                        test::ShellQuote(cover.string())), 0);
    const std::string jpeg = test::ReadFileBytes(cover);
    ASSERT_GT(jpeg.size(), 128u);  // a frame whose v2.4 size needs the synchsafe reading

    FolderItem file(mp3);
    AudioMetaData m(nullptr, false);
    m.Read(&file, false);
    EXPECT_EQ(m.TagVersion(), "2." + std::to_string(version) + ".0");
    // The title, written as UTF-16, comes back as the UTF-8 bytes of ï and the snowman sign.
    EXPECT_EQ(m.Title.ToUTF8(), "T\xC3\xAFtle \xE2\x98\x83");
    // Under v2.4 the script writes two TPE1 values, which are joined with "/"; v2.3 gets one
    // value.
    EXPECT_EQ(m.Artist.ToUTF8(), version == 4 ? "Art\xC3\xAFst/Second" : "Art\xC3\xAFst");
    EXPECT_EQ(m.Album.ToUTF8(), "Album");
    // Comes from TDRC 2004-05-06 under v2.4 and from TYER 2004 under v2.3.
    EXPECT_EQ(m.Year, 2004);
    EXPECT_EQ(m.TrackNumber, 3);
    EXPECT_EQ(m.TrackCount, 12);
    EXPECT_EQ(m.DiskNumber, 1);
    EXPECT_EQ(m.DiskCount, 2);
    // TCON "(17)" maps to Rock in both versions.
    EXPECT_EQ(m.Genre.ToUTF8(), "Rock");
    EXPECT_EQ(m.Composer.ToUTF8(), "Composer");
    EXPECT_EQ(m.BeatsPerMInute, 120);
    EXPECT_EQ(m.Publisher.ToUTF8(), "Publisher");
    EXPECT_EQ(m.Copyright.ToUTF8(), "2004 Someone");
    EXPECT_EQ(m.Grouping.ToUTF8(), "Group");
    EXPECT_EQ(m.ModifiedBy.ToUTF8(), "Remixer");
    EXPECT_EQ(m.EncoderUsed.ToUTF8(), "Encoder");
    ASSERT_EQ(m.Comments.size(), 2u);
    // mutagen orders the frames it saves; take the comments by language.
    if (m.Comments[0]->Language.Bytes() != "eng") std::swap(m.Comments[0], m.Comments[1]);
    EXPECT_EQ(m.Comments[0]->Language.Bytes(), "eng");
    EXPECT_EQ(m.Comments[0]->Description.ToUTF8(), "D\xC3\xA9sc");
    EXPECT_EQ(m.Comments[0]->value.ToUTF8(), "First comment \xC3\xA9");
    EXPECT_EQ(m.Comments[1]->Language.Bytes(), "deu");
    // The German comment was written with an empty description.
    EXPECT_EQ(m.Comments[1]->Description.ToUTF8(), "");
    EXPECT_EQ(m.Comments[1]->value.ToUTF8(), "Zweiter");
    ASSERT_EQ(m.Lyrics.size(), 1u);
    EXPECT_EQ(m.Lyrics[0]->value.ToUTF8(), "Some lyrics");
    ASSERT_EQ(m.artwork.size(), 1u);
    EXPECT_EQ(m.artwork[0]->format, 1);
    EXPECT_EQ(m.artwork[0]->Type, 3);
    EXPECT_EQ(m.artwork[0]->Description.ToUTF8(), "Front");
    // The picture comes back byte for byte as the file ffmpeg wrote.
    EXPECT_EQ(m.artwork[0]->RAWPictureData.Bytes(), jpeg);

    // tagdump reports the same reading.
    const auto dump = nlohmann::json::parse(test::Output(std::string(KORVANE_TAGDUMP) + " " + test::ShellQuote(mp3.string())));
    EXPECT_EQ(dump["Title"], "T\xC3\xAFtle \xE2\x98\x83");
    EXPECT_EQ(dump["Comments"].size(), 2u);
    EXPECT_EQ(dump["artwork"][0]["size"], jpeg.size());
    // sha256sum prints the 64-character hex digest before the file name, hence the substr.
    const std::string sha256 = test::Output("sha256sum " + test::ShellQuote(cover.string()));
    EXPECT_EQ(dump["artwork"][0]["sha256"], sha256.substr(0, 64));
    EXPECT_EQ(dump["TagVersion"], m.TagVersion());
}

// Runs the test once for v2.3 and once for v2.4.
INSTANTIATE_TEST_SUITE_P(Versions, RealFiles, testing::Values(3, 4));

}  // namespace
