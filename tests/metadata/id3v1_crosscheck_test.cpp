// ID3v1 records on real MP3 files, checked against an independent reader.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/test_support.h"

// Appends a hand-built ID3v1.1 record to a generated MP3, reads it with the tagdump tool and with
// a Python script using mutagen, and checks each field against the other.
TEST(ID3v1CrossCheck, RealMp3MatchesIndependentReader) {
    test::TempDir dir;
    const auto mp3 = dir / "real_song.mp3";
    test::MakeMp3(mp3, 1.0);
    // The record comes to 128 bytes: "TAG" (3) + 30 + 30 + 30 + 4 + 28, then a zero byte, track 9
    // and a genre byte (3). The zero byte before the track is what ID3v1.1 uses, which is why
    // TagVersion is expected to be "1.1.0".
    std::string record = "TAG";
    // resize pads short text with NULs and would also cut longer text, so each field always takes
    // exactly its fixed width.
    auto field = [&](const std::string& text, std::size_t size) {
        std::string f = text;
        f.resize(size, '\0');
        record += f;
    };
    field("Real Title", 30);
    field("Real Artist", 30);
    field("Real Album", 30);
    field("1997", 4);
    field("A comment", 28);
    record += test::Bytes({0, 9, 13});
    // The record goes after all the audio because an ID3v1 tag sits in the last 128 bytes of the
    // file.
    test::WriteFileBytes(mp3, test::ReadFileBytes(mp3) + record);

    const auto ours = nlohmann::json::parse(test::Output(std::string(KORVANE_TAGDUMP) + " " + test::ShellQuote(mp3.string())));
    // The script prints the same fields from the ID3 frames it finds, with an empty string for any
    // frame that is absent.
    const std::string script =
        "import json,sys,mutagen.id3 as m\n"
        "t=m.ID3(sys.argv[1])\n"
        "g=lambda k: str(t[k].text[0]) if k in t else ''\n"
        "print(json.dumps({'title':g('TIT2'),'artist':g('TPE1'),'album':g('TALB'),'year':g('TDRC'),"
        "'track':g('TRCK'),'genre':g('TCON'),'comment':str(t.getall('COMM')[0].text[0]) if t.getall('COMM') else ''}))\n";
    const auto theirs = nlohmann::json::parse(
        test::Output(std::string(test::kPython) + " -c " + test::ShellQuote(script) + " " + test::ShellQuote(mp3.string())));
    EXPECT_EQ(ours["MetaDataKind"], 1);
    EXPECT_EQ(ours["TagVersion"], "1.1.0");
    EXPECT_EQ(ours["Title"], theirs["title"]);
    EXPECT_EQ(ours["Artist"], theirs["artist"]);
    EXPECT_EQ(ours["Album"], theirs["album"]);
    // Our tool reports Year and TrackNumber as JSON integers, but the script reports strings, so
    // ours are turned into text before comparing (1997 becomes "1997").
    EXPECT_EQ(std::to_string(ours["Year"].get<int>()), theirs["year"]);
    EXPECT_EQ(std::to_string(ours["TrackNumber"].get<int>()), theirs["track"]);
    EXPECT_EQ(ours["Genre"], theirs["genre"]);
    EXPECT_EQ(ours["Comments"][0]["value"], theirs["comment"]);
}

TEST(ID3v1CrossCheck, TagdumpNeverFailsOnBadText) {
    test::TempDir dir;
    const auto path = dir / "bad.mp3";
    // The explicit length of 6 makes the string take exactly six bytes. "TAG" plus these is 9
    // bytes, and resize pads the rest with NULs.
    std::string record = "TAG" + std::string("\xFF\xFE bad", 6);
    record.resize(128, '\0');
    // 64 filler bytes, then the 128-byte record as the last 128 bytes of the 192-byte file. There
    // is no real audio, and the title begins with bytes above 0x7F.
    test::WriteFileBytes(path, std::string(64, '\x55') + record);
    const auto out = nlohmann::json::parse(test::Output(std::string(KORVANE_TAGDUMP) + " " + test::ShellQuote(path.string())));
    EXPECT_EQ(out["Title"], "\xC3\xBF\xC3\xBE bad");  // ISO-8859-1 bytes decoded
}
