// WAV and AIFF chunk walks and the AIFF text chunks, on byte-built files and an AIFF from ffmpeg.
#include <gtest/gtest.h>

#include "metadata/audio_metadata.h"
#include "tests/metadata/read_helpers.h"
#include "tests/support/test_support.h"

namespace {

using test::Aiff;
using test::AiffChunk;
using test::BigEndian;
using test::LittleEndian;
using test::Wav;
using test::WavChunk;

std::string Comm() { return AiffChunk("COMM", BigEndian(1, 2) + BigEndian(0, 4) + BigEndian(16, 2) + std::string(10, '\0')); }
std::string Ssnd() { return AiffChunk("SSND", std::string(8, '\0') + std::string(32, '\x11')); }
// One "COMT" record: time stamp, marker id, text length, text, pad byte after an odd length.
std::string Comment(const std::string& text) {
    return BigEndian(0x12345678, 4) + BigEndian(0, 2) + BigEndian(text.size(), 2) + text +
           (text.size() % 2 ? std::string(1, '\0') : std::string());
}

AudioMetaData Read(const std::string& name, const std::string& bytes) {
    test::TempDir dir;
    return test::ReadBytes(dir, name, bytes);
}

std::vector<std::string> CommentValues(const AudioMetaData& tag) {
    std::vector<std::string> values;
    for (const auto& c : tag.Comments) values.push_back(c->value.Bytes());
    return values;
}

TEST(AIFFReader, ReadsTheTextChunks) {
    const std::string comt = AiffChunk("COMT", BigEndian(2, 2) + Comment("abc") + Comment("hello"));
    const AudioMetaData tag = Read("x.aiff", Aiff(Comm() + AiffChunk("ANNO", "note") + AiffChunk("NAME", "Caf\xE9") +
                                                  AiffChunk("AUTH", "Author") + AiffChunk("(c) ", "1999 Us") + comt + Ssnd()));
    EXPECT_EQ(tag.MetaDataKind(), 4);
    EXPECT_EQ(tag.Title.Bytes(), "Caf\xE9");  // as stored, no encoding
    EXPECT_EQ(tag.Title.Encoding(), TextEncoding::None);
    EXPECT_EQ(tag.Artist.Bytes(), "Author");
    EXPECT_EQ(tag.Copyright.Bytes(), "1999 Us");
    EXPECT_EQ(CommentValues(tag), (std::vector<std::string>{"note", "abc", "hello"}));
    EXPECT_EQ(tag.Comments[1]->Language.Bytes(), "");
    EXPECT_EQ(tag.Comments[1]->Description.Bytes(), "");
    EXPECT_EQ(tag.TAGMajorVersion, 0);  // no ID3 chunk
    EXPECT_EQ(tag.AllTags->Count(), 0u);
}

TEST(AIFFReader, RejectsOtherFormTypes) {
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"c.aifc", Aiff(AiffChunk("NAME", "No"), "AIFC")}, {"r.wav", Wav(WavChunk("id3 ", "ID3"), "AVI ")}}) {
        const AudioMetaData tag = Read(name, bytes);
        EXPECT_EQ(tag.MetaDataKind(), 0) << name;
        EXPECT_EQ(tag.Error, 0) << name;
        EXPECT_EQ(tag.Title.ToUTF8(), name.substr(0, 1));
    }
}

// A zero byte after the data is consumed as padding whatever the size; any other byte starts
// the next chunk, so a missing pad byte after odd data does no harm.
TEST(AIFFReader, PassesOverPadBytesOnlyWhenZero) {
    EXPECT_EQ(Read("p.aiff", Aiff(AiffChunk("NAME", "odd") + AiffChunk("AUTH", "A"))).Artist.Bytes(), "A");
    EXPECT_EQ(Read("p.aiff", Aiff(AiffChunk("NAME", "odd", false) + AiffChunk("AUTH", "A"))).Artist.Bytes(), "A");
}

TEST(AIFFReader, EndsTheWalkAtNegativeSizesAndTheLastHeader) {
    // A negative size ends the walk; the chunks before it count.
    const AudioMetaData negative = Read("n.aiff", Aiff(AiffChunk("NAME", "Kept") + "JUNK" + BigEndian(0xFFFFFFFF, 4) +
                                                       AiffChunk("AUTH", "Lost")));
    EXPECT_EQ(negative.Title.Bytes(), "Kept");
    EXPECT_EQ(negative.Artist.Bytes(), "");
    // A chunk header in the last 8 bytes is not read; with 9 bytes left it is.
    EXPECT_EQ(Read("e.aiff", Aiff("NAME" + BigEndian(0, 4))).Title.Bytes(), "e");
    EXPECT_EQ(Read("e.aiff", Aiff(AiffChunk("NAME", "X"))).Title.Bytes(), "X");
    // A size past the end reads what is there and ends the walk.
    EXPECT_EQ(Read("t.aiff", Aiff("NAME" + BigEndian(0x7FFFFFFF, 4) + "Short")).Title.Bytes(), "Short");
}

TEST(AIFFReader, ReadsCommentRecordsOnlyWhileTheFileLasts) {
    // 32,767 announced records in a small file: the two that are there, and no more.
    const AudioMetaData many = Read("m.aiff", Aiff(AiffChunk("COMT", BigEndian(0x7FFF, 2) + Comment("one") + Comment("two"))));
    ASSERT_EQ(many.Comments.size(), 2u);
    EXPECT_EQ(many.Comments[0]->value.Bytes(), "one");
    EXPECT_EQ(many.Comments[1]->value.Bytes(), "two");
    // A negative count reads none; the records are read beyond the chunk's own size.
    EXPECT_TRUE(Read("n.aiff", Aiff(AiffChunk("COMT", BigEndian(0x8000, 2) + Comment("x")))).Comments.empty());
    const std::string shortComt = "COMT" + BigEndian(2, 4) + BigEndian(1, 2) + Comment("past");
    EXPECT_EQ(CommentValues(Read("s.aiff", Aiff(shortComt))), (std::vector<std::string>{"past"}));
    // A negative text length reads no text.
    const std::string negative = BigEndian(0, 4) + BigEndian(0, 2) + BigEndian(0xFFFF, 2);
    EXPECT_EQ(CommentValues(Read("l.aiff", Aiff(AiffChunk("COMT", BigEndian(1, 2) + negative) + AiffChunk("NAME", "N")))),
              (std::vector<std::string>{""}));
}

TEST(WAVReader, WithoutAnID3ChunkKeepsTheFileNameTitle) {
    const std::string fmt = WavChunk("fmt ", LittleEndian(1, 2) + LittleEndian(1, 2) + LittleEndian(8000, 4) +
                                                 LittleEndian(16000, 4) + LittleEndian(2, 2) + LittleEndian(16, 2));
    const AudioMetaData tag = Read("My_Take-1.wav", Wav(fmt + WavChunk("data", std::string(100, '\0')) +
                                                        WavChunk("LIST", "INFOINAM" + LittleEndian(4, 4) + "Nam")));
    EXPECT_EQ(tag.MetaDataKind(), 5);
    EXPECT_EQ(tag.TagType(), "WAV");
    EXPECT_EQ(tag.Title.ToUTF8(), "My Take 1");
    EXPECT_EQ(tag.TAGMajorVersion, 0);
    EXPECT_TRUE(tag.Comments.empty());
}

// An AIFF made by ffmpeg, with the text chunks added by the test after its sound data.
TEST(AIFFReader, ReadsTextChunksAddedToAnFfmpegFile) {
    test::TempDir dir;
    const auto path = dir / "tone.aiff";
    ASSERT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=0.2 -c:a pcm_s16be -write_id3v2 0 " +
                        test::ShellQuote(path.string())), 0);
    std::string bytes = test::ReadFileBytes(path);
    ASSERT_EQ(bytes.substr(0, 4), "FORM");
    ASSERT_EQ(bytes.substr(8, 4), "AIFF");
    if (bytes.size() % 2) bytes += '\0';
    bytes += AiffChunk("NAME", "Named") + AiffChunk("AUTH", "Authored") + AiffChunk("(c) ", "(c) 2024") +
             AiffChunk("ANNO", "Annotation") + AiffChunk("COMT", BigEndian(1, 2) + Comment("Commented"));
    bytes.replace(4, 4, BigEndian(bytes.size() - 8, 4));
    test::WriteFileBytes(path, bytes);

    const AudioMetaData tag = test::ReadPath(path);
    EXPECT_EQ(tag.MetaDataKind(), 4);
    EXPECT_EQ(tag.Title.Bytes(), "Named");
    EXPECT_EQ(tag.Artist.Bytes(), "Authored");
    EXPECT_EQ(tag.Copyright.Bytes(), "(c) 2024");
    EXPECT_EQ(CommentValues(tag), (std::vector<std::string>{"Annotation", "Commented"}));
}

}  // namespace
