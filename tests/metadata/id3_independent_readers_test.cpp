// Tags written by tagdump --write read back by independent readers (mutagen, ffprobe).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A UTF-8 comment of more than 128 bytes, with characters outside ISO-8859-1.
const std::string kComment =
    "Recorded live \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F" "e an alle, \xCE\xA9mega \xE2\x9C\x93. "
    "This comment is long enough to need more than one hundred and twenty-eight bytes of text.";
// The Greek letter, the en dash and the German letters lie outside ISO-8859-1. A v2.3 tag must
// therefore use UTF-16 for this title and a v2.4 tag UTF-8, which the encoding checks below
// expect.
const std::string kTitle = "\xCE\xA9mega \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F" "e";

// WriteTagged returns these: the tagged MP3, the PNG cover file, and the cover's bytes as read
// from disk, which are compared later with what each reader extracts.
struct Written {
    fs::path mp3;
    fs::path cover;
    std::string coverBytes;
};

// Makes a short MP3 and a 16x16 red PNG with ffmpeg. It then asks tagdump to write every field in
// a single JSON --set call at the requested version and expects its JSON reply to be success with
// error 0. The checks are EXPECTs, so w is still returned and the caller's checks still run.
Written WriteTagged(const test::TempDir& dir, const std::string& version) {
    Written w;
    w.mp3 = test::MakeMp3(dir / "a.mp3");
    w.cover = dir / "cover.png";
    EXPECT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=16x16 -frames:v 1 " +
                        test::ShellQuote(w.cover.string())),
              0);
    w.coverBytes = test::ReadFileBytes(w.cover);
    json set;
    set["Title"] = kTitle;
    set["Artist"] = "The Band";
    set["Album"] = "Album \xC3\xA9t\xC3\xA9";
    set["Year"] = 2004;
    set["TrackNumber"] = 3;
    set["TrackCount"] = 12;
    set["Genre"] = "Rock";
    // Language and description are passed as hex of their bytes. The mutagen check expects them
    // back as eng and note.
    set["Comments"] = json::array({{{"language", "656e67"}, {"description", "6e6f7465"}, {"value", kComment}}});
    // The readers report picture type 3 back as given: mutagen as 3, ffprobe as the comment Cover
    // (front).
    set["artwork"] = json::array({{{"path", w.cover.string()}, {"type", 3}, {"description", "Front"}}});
    const std::string out = test::Output(std::string(KORVANE_TAGDUMP) + " --write " + version + " --set " +
                                         test::ShellQuote(set.dump()) + " " + test::ShellQuote(w.mp3.string()));
    EXPECT_EQ(json::parse(out), json::parse(R"({"result": true, "Error": 0})")) << out;
    return w;
}

// The Python interpreter runs this with the MP3 path as its argument. It prints one JSON object
// holding the version tuple, the text frames, and the year from TDRC, or from TYER if TDRC is
// absent. Each COMM frame appears as language, description, text and encoding, and each APIC frame
// as MIME type, picture type, description and hex data.
const char* kMutagenScript = R"(
import json, sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1])
comm = t.getall('COMM')
apic = t.getall('APIC')
print(json.dumps({
  'version': list(t.version),
  'title': str(t['TIT2']), 'artist': str(t['TPE1']), 'album': str(t['TALB']),
  'track': str(t['TRCK']), 'genre': t['TCON'].genres,
  'year': str(t.get('TDRC') or t.get('TYER')),
  'comments': [[c.lang, c.desc, c.text[0], c.encoding] for c in comm],
  'title_encoding': int(t['TIT2'].encoding),
  'pictures': [[p.mime, int(p.type), p.desc, p.data.hex()] for p in apic],
}))
)";

}  // namespace

TEST(IndependentReaders, MutagenReadsOurV23AndV24Tags) {
    // Each version gets its own temporary folder, so the two passes share no files.
    for (const std::string version : {"2.3", "2.4"}) {
        test::TempDir dir;
        const Written w = WriteTagged(dir, version);
        test::WriteFileBytes(dir / "read.py", kMutagenScript);
        const std::string out = test::Output(std::string(test::kPython) + " " + test::ShellQuote((dir / "read.py").string()) +
                                             " " + test::ShellQuote(w.mp3.string()));
        const json tag = json::parse(out);
        // The second element of mutagen's version tuple is the minor version: 3 for a v2.3 tag, 4
        // for a v2.4 tag.
        EXPECT_EQ(tag["version"][1], version == "2.3" ? 3 : 4);
        EXPECT_EQ(tag["title"], kTitle) << version;
        // In mutagen's numbering, encoding 1 is UTF-16, the only Unicode choice v2.3 offers, and 3
        // is UTF-8, which v2.4 allows. The comment's encoding is checked the same way below.
        EXPECT_EQ(tag["title_encoding"], version == "2.3" ? 1 : 3);
        EXPECT_EQ(tag["artist"], "The Band");
        EXPECT_EQ(tag["album"], "Album \xC3\xA9t\xC3\xA9");
        // The number and the count share one TRCK frame, written as number/count.
        EXPECT_EQ(tag["track"], "3/12");
        EXPECT_EQ(tag["genre"], json::array({"Rock"}));
        EXPECT_EQ(tag["year"], "2004");
        EXPECT_EQ(tag["comments"], json::array({json::array({"eng", "note", kComment, version == "2.3" ? 1 : 3})}));
        ASSERT_EQ(tag["pictures"].size(), 1u);
        EXPECT_EQ(tag["pictures"][0][0], "image/png");
        EXPECT_EQ(tag["pictures"][0][1], 3);
        EXPECT_EQ(tag["pictures"][0][2], "Front");
        // Python's bytes.hex() prints lowercase digits. Lowercasing the expected hex keeps the
        // match independent of HexOf's letter case.
        std::string hex = test::HexOf(w.coverBytes);
        for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(tag["pictures"][0][3], hex);
    }
}

TEST(IndependentReaders, FfprobeReadsOurV23AndV24Tags) {
    for (const std::string version : {"2.3", "2.4"}) {
        test::TempDir dir;
        const Written w = WriteTagged(dir, version);
        // ffprobe lists the tags under format.tags and reports an attached picture as a stream of
        // its own.
        const json probe = json::parse(test::Output("ffprobe -v error -of json -show_format -show_streams " +
                                                    test::ShellQuote(w.mp3.string())));
        const json& tags = probe["format"]["tags"];
        EXPECT_EQ(tags["title"], kTitle) << version;
        EXPECT_EQ(tags["artist"], "The Band");
        EXPECT_EQ(tags["album"], "Album \xC3\xA9t\xC3\xA9");
        EXPECT_EQ(tags["track"], "3/12");
        EXPECT_EQ(tags["genre"], "Rock");
        // A described comment is keyed by its description.
        EXPECT_EQ(tags.value("note", tags.value("comment", std::string())), kComment) << tags.dump();
        bool audio = false;
        bool cover = false;
        // Looks for both the MP3 audio stream and a PNG stream flagged attached_pic. The picture's
        // description shows up as that stream's title and its type as its comment.
        for (const auto& stream : probe["streams"]) {
            if (stream["codec_type"] == "audio" && stream["codec_name"] == "mp3") audio = true;
            if (stream["codec_name"] == "png" && stream["disposition"]["attached_pic"] == 1) {
                cover = true;
                EXPECT_EQ(stream["width"], 16);
                EXPECT_EQ(stream["tags"]["title"], "Front");
                EXPECT_EQ(stream["tags"]["comment"], "Cover (front)");
            }
        }
        EXPECT_TRUE(audio) << version;
        EXPECT_TRUE(cover) << version;
    }
}
