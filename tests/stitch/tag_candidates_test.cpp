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
