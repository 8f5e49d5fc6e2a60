// Tag candidates: what each source offers, the rows a field shows, and number fields read back.
#include <gtest/gtest.h>

#include "metadata/audio_metadata.h"
#include "stitch/tag_candidates.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace {

using Rows = std::vector<std::string>;

AudioMetaData Source(const char* album = "", const char* artist = "", std::int32_t track = 0) {
    AudioMetaData tags(nullptr, false);
    tags.Album = Text(album);
    tags.Artist = Text(artist);
    tags.TrackNumber = track;
    return tags;
}

TEST(TagCandidates, TextsOncePerFieldBlanksLeftOut) {
    TagCandidates candidates;
    for (const char* album : {"Abbey Road", "Abbey Road", "  Abbey Road ", "abbey road", "   ", "", "Help!"})
        candidates.Gather(Source(album));
    // Equal texts give one row, texts differing by blanks two; letter case alone adds nothing.
    EXPECT_EQ(CandidateRows(candidates.Album), (Rows{"  Abbey Road ", "Abbey Road", "Help!"}));
    EXPECT_TRUE(CandidateRows(candidates.Artist).empty());
    EXPECT_TRUE(CandidateRows(candidates.Genre).empty());
}

TEST(TagCandidates, NumbersAreAlwaysOfferedAndSortAsTexts) {
    TagCandidates candidates;
    for (std::int32_t track : {1, 2, 10, 2}) candidates.Gather(Source("", "", track));
    EXPECT_EQ(CandidateRows(candidates.TrackNumber), (Rows{"1", "10", "2"}));
    // Missing numbers are 0, and 0 is a candidate like any other.
    for (const Dictionary* field : {&candidates.DiscNumber, &candidates.DiscCount, &candidates.TrackCount, &candidates.Year})
        EXPECT_EQ(CandidateRows(*field), (Rows{"0"}));
    candidates.Gather([] {
        AudioMetaData tags(nullptr, false);
        tags.Year = -5;
        return tags;
    }());
    EXPECT_EQ(CandidateRows(candidates.Year), (Rows{"-5", "0"}));
}

TEST(TagCandidates, OnlyTheFirstCommentsTextCounts) {
    auto withComments = [](std::vector<const char*> texts) {
        AudioMetaData tags(nullptr, false);
        for (const char* text : texts)
            tags.Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(Text(text), Text("eng"), Text("d")));
        return tags;
    };
    TagCandidates candidates;
    candidates.Gather(withComments({"First words", "Second words"}));
    candidates.Gather(withComments({"  ", "Not this one"}));
    candidates.Gather(withComments({}));
    candidates.Gather(withComments({"Another"}));
    EXPECT_EQ(CandidateRows(candidates.Comment), (Rows{"Another", "First words"}));
}

TEST(TagCandidates, RowsIgnoreCaseByCodePoint) {
    TagCandidates candidates;
    for (const char* artist : {"zed", "\xC3\x89mile", "Alpha", "beta", "10 Years", "9 Lives", "(Ha)", "\xC3\xA9mile"})
        candidates.Gather(Source("", artist));
    // Keys ignore the case of ASCII letters only, as the run time's dictionary does; the order
    // ignores case everywhere, equal texts keeping the order they came in.
    EXPECT_EQ(CandidateRows(candidates.Artist),
              (Rows{"(Ha)", "10 Years", "9 Lives", "Alpha", "beta", "zed", "\xC3\x89mile", "\xC3\xA9mile"}));
}

TEST(TagCandidates, AnUnrecognisedFileOffersItsNameAsTitle) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "My_Song-Live.v2.txt", "plain words, not audio");
    const FolderItem file(dir / "My_Song-Live.v2.txt");
    AudioMetaData tags(&file, false);
    TagCandidates candidates;
    candidates.Gather(tags);
    EXPECT_EQ(CandidateRows(candidates.Title), (Rows{"My Song Live.v2"}));
    EXPECT_EQ(CandidateRows(candidates.Year), (Rows{"0"}));
}

// Each field starts with the first source's value; where it has none (a blank text, the number
// 0), with the first later one's; numbers start at 0 when every source has 0.
TEST(TagCandidates, StartingValuesFollowTheListNotTheRows) {
    struct Values {
        const char* album;
        const char* title;
        std::int32_t year, track, tracks, disc, discs;
    };
    struct Case {
        const char* name;
        std::vector<Values> sources;
        Values start;
    };
    const Case cases[] = {
        {"the first file has every value", {{"Zoo", "Zulu", 2001, 9, 12, 2, 2}, {"Aardvark", "Alpha", 1999, 1, 10, 1, 3}},
         {"Zoo", "Zulu", 2001, 9, 12, 2, 2}},
        {"the first file lacks some", {{"  ", "Zulu", 0, 0, 12, 0, 0}, {"", "Alpha", -3, 0, 10, 0, 0}, {"Beta", "B", 1999, 4, 0, 1, 2}},
         {"Beta", "Zulu", -3, 4, 12, 1, 2}},
        {"no file has a number", {{"Zoo", "", 0, 0, 0, 0, 0}, {"", "Alpha", 0, 0, 0, 0, 0}}, {"Zoo", "Alpha", 0, 0, 0, 0, 0}},
        {"no source", {}, {"", "", 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TagCandidates candidates;
        for (const Values& v : c.sources) {
            AudioMetaData tags = Source(v.album, v.album);
            tags.Title = Text(v.title);
            tags.Year = v.year;
            tags.TrackNumber = v.track;
            tags.TrackCount = v.tracks;
            tags.DiskNumber = v.disc;
            tags.DiskCount = v.discs;
            candidates.Gather(tags);
        }
        const TagCandidates::StartingValues& start = candidates.Start;
        EXPECT_EQ(start.Album, c.start.album) << c.name;
        EXPECT_EQ(start.Artist, c.start.album) << c.name;
        EXPECT_EQ(start.Title, c.start.title) << c.name;
        EXPECT_EQ(start.Genre, "") << c.name;
        EXPECT_EQ(start.Year, c.start.year) << c.name;
        EXPECT_EQ(start.TrackNumber, c.start.track) << c.name;
        EXPECT_EQ(start.TrackCount, c.start.tracks) << c.name;
        EXPECT_EQ(start.DiscNumber, c.start.disc) << c.name;
        EXPECT_EQ(start.DiscCount, c.start.discs) << c.name;
    }
    // A later spelling that differs only in case gives no row of its own, and the start is the
    // first spelling, which is the row the field shows.
    TagCandidates candidates;
    candidates.Gather(Source("zoo"));
    candidates.Gather(Source("Zoo"));
    EXPECT_EQ(candidates.Start.Album, "zoo");
    EXPECT_EQ(CandidateRows(candidates.Album), (Rows{"zoo"}));
}

TEST(ReadNumberField, Table) {
    const std::pair<const char*, std::int32_t> rows[] = {
        {"3/12", 3},     {" 7", 7},          {"\t-4x", -4},       {"+8", 8},
        {"x", 0},        {"", 0},            {"2.9", 2},          {"1e3", 1},
        {"- 5", 0},      {"0012", 12},       {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},   {"2147483648", 2147483647},
    };
    for (const auto& [text, value] : rows) EXPECT_EQ(ReadNumberField(text), value) << '"' << text << '"';
}

}  // namespace
