// The tag model: constructors, version and kind texts, the shared tables.
#include <gtest/gtest.h>

#include "metadata/audio_metadata.h"
#include "runtime/runtime_exception.h"
#include "tests/metadata/metadata_test_access.h"

// A reading object with a null file has kind 0 and no AllTags dictionary until something is read.
TEST(TagModel, NewReadingObject) {
    AudioMetaData m(nullptr, false);
    EXPECT_EQ(m.MetaDataKind(), 0);
    // Kind 0 gives "[none]", and the version prints as major.minor.bug, here 0.0.0.
    EXPECT_EQ(m.TagType(), "[none]");
    EXPECT_EQ(m.TagVersion(), "0.0.0");
    EXPECT_EQ(m.Error, 0);
    EXPECT_EQ(m.AllTags, nullptr);
    EXPECT_TRUE(m.Comments.empty());
    EXPECT_TRUE(m.Lyrics.empty());
    EXPECT_TRUE(m.artwork.empty());
    EXPECT_EQ(m.Title.Bytes(), "");
}

TEST(TagModel, WritingObjects) {
    // The arguments are kind, major and minor: kind 1 is ID3, and 2 and 4 with a bug version of 0
    // give "2.4.0".
    AudioMetaData id3(1, 2, 4);
    EXPECT_EQ(id3.MetaDataKind(), 1);
    EXPECT_EQ(id3.TagType(), "ID3");
    EXPECT_EQ(id3.TagVersion(), "2.4.0");
    // Unlike the reading object, a writing object starts with an empty AllTags.
    ASSERT_NE(id3.AllTags, nullptr);
    EXPECT_EQ(id3.AllTags->Count(), 0u);
    EXPECT_EQ(id3.Error, 0);

    AudioMetaData odd(7, 2, 3);
    // Kinds 7, 6 and -1 have no type text, but the numbers passed in are kept.
    EXPECT_EQ(odd.TagType(), "");
    EXPECT_EQ(odd.MetaDataKind(), 7);
    EXPECT_EQ(odd.TAGMajorVersion, 2);
    EXPECT_EQ(odd.TAGMinorVersion, 3);

    const std::pair<int, const char*> kinds[] = {{2, "ASF"}, {3, "Quicktime/MP4"}, {4, "AIFF"}, {5, "WAV"}, {-1, ""}, {6, ""}};
    for (const auto& [kind, text] : kinds) EXPECT_EQ(AudioMetaData(kind, 0, 0).TagType(), text) << kind;
    AudioMetaData negative(1, 2, 3);
    // The bug version is printed as a plain signed number, so -1 shows as "2.3.-1".
    negative.TAGBugVersion = -1;
    EXPECT_EQ(negative.TagVersion(), "2.3.-1");
}

TEST(TagModel, MultiLanguageStringArgumentOrder) {
    // The constructor takes value, language and description, in that order.
    AudioMultiLanguageStringObject o(Text("x"), Text("eng"), Text("d"));
    EXPECT_EQ(o.value.Bytes(), "x");
    EXPECT_EQ(o.Language.Bytes(), "eng");
    EXPECT_EQ(o.Description.Bytes(), "d");
}

TEST(Tables, GenreLookups) {
    AudioMetaData m(nullptr, false);
    // IDs 0 to 125 name genres; any other ID, including 126, 255 and -1, gives "Unknown".
    const std::pair<int, const char*> names[] = {
        {0, "Blues"}, {17, "Rock"}, {67, "Psychadelic"}, {125, "Dance Hall"},
        {126, "Unknown"}, {255, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [id, name] : names) EXPECT_EQ(AudioMetaDataTestAccess::GenreFromID(m, id).Bytes(), name) << id;

    // Lookup by name ignores case but not spaces or the "(17)" form. An unmatched name gives 255,
    // and so does "Unknown" itself, which is not in the table. Only the stored spelling
    // "Psychadelic" finds 67.
    const std::pair<const char*, int> ids[] = {
        {"Blues", 0}, {"blues", 0}, {"BLUES", 0}, {"Dance Hall", 125}, {"Rock", 17},
        {"Psychedelic Rock", 93}, {"Psychadelic", 67}, {"Psychedelic", 255}, {"Unknown", 255},
        {"", 255}, {" Rock", 255}, {"Rock ", 255}, {"(17)", 255}};
    for (const auto& [name, id] : ids) EXPECT_EQ(AudioMetaDataTestAccess::GenreID(m, Text(name)), id) << name;
}

TEST(Tables, SharedAndBuiltOnce) {
    AudioMetaData first(nullptr, false);
    // The tables are static shared pointers, built by the first construction and shared by later
    // objects.
    const auto genres = AudioMetaData::Genres;
    const auto pictures = AudioMetaData::PictureTypes;
    ASSERT_TRUE(genres);
    // 126 genres with IDs 0 to 125; 21 picture types with keys 0 to 20.
    EXPECT_EQ(genres->Count(), 126u);
    EXPECT_EQ(pictures->Count(), 21u);
    EXPECT_EQ(pictures->Value(3).TextValue().Bytes(), "Cover (front)");
    EXPECT_EQ(pictures->Value(20).TextValue().Bytes(), "Publisher/Studio logotype");
    EXPECT_FALSE(pictures->HasKey(21));
    AudioMetaData second(1, 2, 4);
    EXPECT_EQ(AudioMetaData::Genres, genres);
    EXPECT_EQ(AudioMetaData::PictureTypes, pictures);

    // A cleared table is built again by the next construction; the other one is left alone.
    AudioMetaData::Genres.reset();
    AudioMetaData third(nullptr, false);
    ASSERT_TRUE(AudioMetaData::Genres);
    EXPECT_NE(AudioMetaData::Genres, genres);
    EXPECT_EQ(AudioMetaData::PictureTypes, pictures);
}

TEST(Tables, MissingGenreTableRaisesNilObject) {
    AudioMetaData m(nullptr, false);
    const auto saved = AudioMetaData::Genres;
    // With the table cleared and no construction in between, both lookups throw; the saved table
    // is put back so later tests still have it.
    AudioMetaData::Genres.reset();
    EXPECT_THROW(AudioMetaDataTestAccess::GenreFromID(m, 1), NilObjectException);
    EXPECT_THROW(AudioMetaDataTestAccess::GenreID(m, Text("Rock")), NilObjectException);
    AudioMetaData::Genres = saved;
}
