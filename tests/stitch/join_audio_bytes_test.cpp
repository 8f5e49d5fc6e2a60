// The joined audio to the byte, on real MP3 frames with byte-built tags: every audio byte of each
// source and none of its tags (a later ID3v2 tag with its v2.4 footer, APEv2 and ID3v1 in either
// order), the result decoded by ffmpeg and tagged by the tag writer; an APE tag that does not hold
// together copied whole; and an output that is one of the sources refused before anything is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "metadata/audio_metadata.h"
#include "runtime/runtime_exception.h"
#include "stitch/stitch_join.h"
#include "stitch/stitch_plan.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::string DecodeErrors(const fs::path& path) {
    return test::Output("ffmpeg -nostdin -v error -i " + test::ShellQuote(path.string()) + " -f null - 2>&1");
}

std::string Id3v2(const std::string& title) { return test::Tag(3, 0, test::Frame23("TIT2", '\0' + title) + std::string(20, '\0')); }

// An APE item's flags for a binary value.
constexpr int kApeBinary = 2;

std::string Ape(bool withHeader) {
    return test::ApeTag(test::ApeItem("Title", "From APE") + test::ApeItem("REPLAYGAIN_TRACK_GAIN", "-6.50 dB"), 2, withHeader);
}

// An APE tag of several items, one of them binary (a picture whose bytes hold 0x00, a frame
// sync and the tag's magic), as taggers write cover art.
std::string ApeWithPicture(bool withHeader) {
    const std::string picture = "cover.jpg" + std::string(1, '\0') + test::P("FF D8 FF E0 00 10 'JFIF' 00 FF FB 90 64") +
                                "APETAGEX" + std::string(300, '\xA5');
    return test::ApeTag(test::ApeItem("Title", "From APE") + test::ApeItem("Artist", "Someone") +
                            test::ApeItem("Cover Art (Front)", picture, kApeBinary) + test::ApeItem("Year", "2026"),
                        4, withHeader);
}

// An APE footer alone, claiming size bytes of items and footer.
std::string ApeFooter(std::uint64_t size) { return test::ApeHeaderOrFooter(size, 1, false, false); }

// One item and its footer (and header, with the flag) claiming extra bytes more than the item.
std::string ApeClaimingMore(std::uint64_t extra, bool withHeader) {
    const std::string item = test::ApeItem("Title", "Short");
    const std::uint64_t size = item.size() + 32 + extra;
    return (withHeader ? test::ApeHeaderOrFooter(size, 1, true, true) : std::string()) + item +
           test::ApeHeaderOrFooter(size, 1, withHeader, false);
}

// An ID3v1 record whose last 32 bytes (the year's last, the comment and the genre) spell an APE
// footer claiming 1,000 bytes.
std::string ID3v1EndingInApeFooter() {
    std::string record = test::ID3v1Record("Old");
    record.replace(96, 32, ApeFooter(1000));
    return record;
}

// An APE tag whose comment has "tag" 128 bytes before the tag's end, where an ID3v1 record would begin.
std::string ApeWithTagAt128() {
    std::string comment = "tag";
    comment.resize(96, '.');  // the comment ends the items, which the 32-byte footer follows
    const std::string tag = test::ApeTag(test::ApeItem("Title", "From APE") + test::ApeItem("Comment", comment), 2, true);
    EXPECT_EQ(tag.substr(tag.size() - 128, 3), "tag");
    return tag;
}

// The bytes after the tag the writer puts in front of the file, as the tag step does.
std::string AudioAfterTagStep(const fs::path& path) {
    AudioMetaData tag(AudioMetaData::kKindID3, 2, 4);
    tag.Title = Text(std::string("Joined"));
    const FolderItem item(path);
    EXPECT_TRUE(tag.WriteTo(&item)) << "error " << tag.Error;
    return test::AfterID3v2Tag(test::ReadFileBytes(path));
}

class JoinAudioBytesTest : public ::testing::Test {
protected:
    // Three streams of MPEG frames without tags or VBR header, each of its own bit rate and length.
    static void SetUpTestSuite() {
        const test::TempDir dir;
        const int kbps[] = {128, 96, 160};
        for (int i = 0; i < 3; ++i) {
            const fs::path path = test::MakeMp3(dir / ("s" + std::to_string(i) + ".mp3"), 0.3 + 0.1 * i, kbps[i]);
            streams_[i] = test::ReadFileBytes(path);
        }
    }

    // The stream with its last byte, the encoder's fill in the last frame, turned to 0x00.
    static std::string EndingInZero(std::string stream) {
        EXPECT_EQ(stream.back(), '\x55');
        stream.back() = '\0';
        return stream;
    }

    // The stream with bytes over its end, the encoder's fill in the last frame, which the decoder
    // passes over.
    static std::string EndingIn(std::string stream, const std::string& bytes) {
        EXPECT_EQ(stream.substr(stream.size() - bytes.size()), std::string(bytes.size(), '\x55'));
        stream.replace(stream.size() - bytes.size(), bytes.size(), bytes);
        return stream;
    }
    static std::string EndingInApeFooter(const std::string& stream, std::uint64_t size) { return EndingIn(stream, ApeFooter(size)); }

    // Writes the sources as 1.mp3, 2.mp3, ... in the test's folder.
    std::vector<std::shared_ptr<FolderItem>> Sources(const std::vector<std::string>& contents) {
        std::vector<std::shared_ptr<FolderItem>> items;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const fs::path path = dir_ / (std::to_string(i + 1) + ".mp3");
            test::WriteFileBytes(path, contents[i]);
            items.push_back(std::make_shared<FolderItem>(path));
        }
        return items;
    }

    static StitchJoin::Outcome Join(const fs::path& output, const std::vector<std::shared_ptr<FolderItem>>& items) {
        StitchJoin join(output, {});
        return join.Run(static_cast<int>(items.size()), [&](int i) { return items[static_cast<std::size_t>(i - 1)]; });
    }

    // bytes with an APEv2 tag (a title) that mutagen adds; after an ID3v1 record, it writes the tag
    // after the record.
    std::string WithMutagenApe(const std::string& bytes) {
        const fs::path path = dir_ / "mutagen.mp3";
        test::WriteFileBytes(path, bytes);
        EXPECT_EQ(test::Run(std::string(test::kPython) +
                            " -c 'import sys, mutagen.apev2; t = mutagen.apev2.APEv2(); t[\"Title\"] = \"From mutagen\"; "
                            "t.save(sys.argv[1])' " +
                            test::ShellQuote(path.string())),
                  0);
        const std::string tagged = test::ReadFileBytes(path);
        fs::remove(path);
        EXPECT_TRUE(tagged.compare(0, bytes.size(), bytes) == 0 && tagged.compare(bytes.size(), 8, "APETAGEX") == 0)
            << "mutagen did not append its tag with a header";
        return tagged;
    }

    static std::string streams_[3];
    test::TempDir dir_;
};

std::string JoinAudioBytesTest::streams_[3];

TEST_F(JoinAudioBytesTest, EveryAudioByteAndNoTagByte) {
    const std::string& a = streams_[0];
    const std::string& b = streams_[1];
    const std::string& c = streams_[2];
    const std::string v1 = test::ID3v1Record("Old");
    const std::string body = test::Frame24("TIT2", '\0' + std::string("Footed")) + std::string(30, '\0');
    struct Row {
        const char* name;
        std::vector<std::string> sources;
        std::string expected;
    };
    const Row rows[] = {
        {"a final 0x00 in the first source", {EndingInZero(a), b}, EndingInZero(a) + b},
        {"a final 0x00 in a later source", {a, Id3v2("Two") + EndingInZero(b), c}, a + EndingInZero(b) + c},
        {"a final 0x00 in the last source", {a, EndingInZero(c)}, a + EndingInZero(c)},
        {"a later v2.4 tag leaves with its footer", {Id3v2("One") + a, test::TagWithFooter(body) + b, c},
         Id3v2("One") + a + b + c},
        {"a later v2.4 tag with the footer flag but no footer", {a, test::Tag(4, 0x10, body) + b}, a + b},
        {"APEv2 without a header ending the first source", {Id3v2("One") + a + Ape(false), b}, Id3v2("One") + a + b},
        {"APEv2 with a header before the first source's ID3v1", {Id3v2("One") + a + Ape(true) + v1, b}, Id3v2("One") + a + b},
        {"APEv2 with a header ending a middle source", {a, Id3v2("Two") + b + Ape(true), c}, a + b + c},
        {"APEv2 with a header ending a middle source without any ID3 tag", {a, b + Ape(true), c}, a + b + c},
        {"APEv2 without a header before a middle source's ID3v1", {a, b + Ape(false) + v1, c}, a + b + c},
        {"APEv2 with a header ending the last source", {a, Id3v2("Two") + c + Ape(true)}, a + c},
        {"APEv2 without a header before the last source's ID3v1", {a, b, Id3v2("Three") + c + Ape(false) + v1}, a + b + c},
        {"tags of every kind in every source",
         {Id3v2("One") + a + Ape(true) + v1, test::TagWithFooter(body) + b + Ape(false) + v1, Id3v2("Three") + c + Ape(true)},
         Id3v2("One") + a + b + c},
        {"an APE tag that is all of a later source's audio", {a, Id3v2("Two") + Ape(true), b}, a + b},
        {"APEv2 with a header after the first source's ID3v1", {Id3v2("One") + a + v1 + Ape(true), b}, Id3v2("One") + a + b},
        {"APEv2 by mutagen after a middle source's ID3v1", {a, WithMutagenApe(Id3v2("Two") + b + v1), c}, a + b + c},
        {"APEv2 without a header after the last source's ID3v1", {a, b, c + v1 + Ape(false)}, a + b + c},
        {"tags in both orders in every source",
         {Id3v2("One") + a + v1 + Ape(false), test::TagWithFooter(body) + b + Ape(true) + v1, Id3v2("Three") + c + v1 + Ape(true)},
         Id3v2("One") + a + b + c},
        {"an APE tag with \"tag\" 128 bytes before the end and no ID3v1", {a, Id3v2("Two") + b + ApeWithTagAt128(), c}, a + b + c},
        {"an APE tag with \"tag\" 128 bytes before the first source's end", {Id3v2("One") + a + ApeWithTagAt128(), b},
         Id3v2("One") + a + b},
        // Trusting the footer would cut the first source's tag and leave none of its audio.
        {"an APE footer of the first source reaching into its ID3v2 tag",
         {Id3v2("One") + EndingInApeFooter(a, a.size() + 5), b}, Id3v2("One") + EndingInApeFooter(a, a.size() + 5) + b},
        // A tag claiming 500 bytes more than its item would cut 500 bytes of audio: it stays whole.
        {"an over-claiming APE tag in a later source", {a, Id3v2("Two") + EndingIn(b, ApeClaimingMore(500, false)), c},
         a + EndingIn(b, ApeClaimingMore(500, false)) + c},
        {"an over-claiming APE tag with a header in a later source", {a, EndingIn(b, ApeClaimingMore(500, true)) + v1, c},
         a + EndingIn(b, ApeClaimingMore(500, true)) + c},
        {"an over-claiming APE tag in the first source", {Id3v2("One") + EndingIn(a, ApeClaimingMore(500, false)), b},
         Id3v2("One") + EndingIn(a, ApeClaimingMore(500, false)) + b},
        {"an over-claiming APE tag with a header in the first source", {EndingIn(a, ApeClaimingMore(500, true)), b},
         EndingIn(a, ApeClaimingMore(500, true)) + b},
        {"an ID3v1 record ending in an APE footer, in a later and the first source",
         {Id3v2("One") + a + ID3v1EndingInApeFooter(), b + ID3v1EndingInApeFooter(), c}, Id3v2("One") + a + b + c},
        {"APE tags with a binary item, with a header before ID3v1 and without one after it",
         {Id3v2("One") + a + ApeWithPicture(true) + v1, b + v1 + ApeWithPicture(false), Id3v2("Three") + c + ApeWithPicture(true)},
         Id3v2("One") + a + b + c},
        {"APE tags with a binary item, without a header before ID3v1 and with one after it",
         {a + ApeWithPicture(false) + v1, Id3v2("Two") + b + v1 + ApeWithPicture(true), c + ApeWithPicture(false)}, a + b + c},
    };
    for (const Row& row : rows) {
        const auto items = Sources(row.sources);
        ASSERT_EQ(Join(dir_ / "out.mp3", items), StitchJoin::Outcome::Finished) << row.name;
        EXPECT_TRUE(test::ReadFileBytes(dir_ / "out.mp3") == row.expected)
            << row.name << ": " << fs::file_size(dir_ / "out.mp3") << " bytes, expected " << row.expected.size();
        EXPECT_EQ(DecodeErrors(dir_ / "out.mp3"), "") << row.name;
        // The new tag takes the place of the first source's tag alone.
        EXPECT_TRUE(AudioAfterTagStep(dir_ / "out.mp3") == test::AfterID3v2Tag(row.expected)) << row.name << ": tag step";
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_TRUE(test::ReadFileBytes(items[i]->Path()) == row.sources[i]) << row.name << ": source changed";
        fs::remove(dir_ / "out.mp3");
    }
}

TEST_F(JoinAudioBytesTest, AnApeTagThatDoesNotHoldTogetherIsCopied) {
    // A footer claiming to reach before the audio's start (after a leading ID3v2 tag, the first
    // source's too) or less than itself, or a tag whose header or items do not match its footer:
    // its bytes stay, so these joins hold foreign bytes and are not decoded. A first source is
    // given an ID3v1 record after the tag.
    const std::string a = streams_[0];
    const std::string tag = Id3v2("Two");
    const std::string item = test::ApeItem("Title", "x");
    const std::uint64_t size = item.size() + 32;  // of the item and its footer
    const std::string filler(32, '\x55');
    auto footer = [](std::uint64_t bytes, int count, bool hasHeader = false) { return test::ApeHeaderOrFooter(bytes, count, hasHeader, false); };
    auto header = [](std::uint64_t bytes, int count, bool isHeader = true) { return test::ApeHeaderOrFooter(bytes, count, true, isHeader); };
    std::string otherVersion = header(size, 1);
    otherVersion[8] = '\xE8';  // 1000
    otherVersion[9] = '\x03';
    struct Row {
        const char* name;
        bool first;
        std::string source;
        std::string copied;
    };
    // A later source's trailing bytes that stay.
    auto stays = [&](const char* name, const std::string& trailing) { return Row{name, false, tag + trailing, trailing}; };
    const Row rows[] = {
        stays("size one past the audio's start", item + footer(size + 1, 1)),
        {"size exactly back to the audio's start", false, tag + item + footer(size, 1), ""},
        stays("a header flag that reaches past the start", item + footer(size, 1, true)),
        {"size past the first source's start", true, ApeFooter(33), ApeFooter(33)},
        {"size one into the first source's ID3v2 tag", true, tag + item + footer(size + 1, 1), tag + item + footer(size + 1, 1)},
        {"size exactly back to the first source's audio", true, tag + item + footer(size, 1), tag},
        stays("size below 32", item + footer(31, 1)),
        stays("the largest size", item + footer(0xFFFFFFFF, 1)),
        {"a tag of no items", false, tag + test::ApeTag("", 0, true), ""},
        stays("an item count above its items", item + footer(size, 2)),
        stays("an item count below its items", item + item + footer(size + item.size(), 1)),
        stays("an item count of zero", item + footer(size, 0)),
        stays("the largest item count", item + footer(size, -1)),
        stays("a key with a control byte", test::ApeItem("Ti\x01le", "x") + footer(size, 1)),
        stays("a key with a byte above ASCII", test::ApeItem("T\xC3\xAFtle", "x") + footer(size + 1, 1)),
        stays("a key that runs into the footer", item.substr(0, 13) + footer(13 + 32, 1)),
        stays("a value that runs past the footer", test::LittleEndian(2, 4) + item.substr(4) + footer(size, 1)),
        stays("a header that is not there", filler + item + footer(size, 1, true)),
        stays("a header of another item count", header(size, 2) + item + footer(size, 1, true)),
        stays("a header of another size", header(size + 1, 1) + item + footer(size, 1, true)),
        stays("a header of another version", otherVersion + item + footer(size, 1, true)),
        stays("a header not marked as one", header(size, 1, false) + item + footer(size, 1, true)),
    };
    for (const Row& row : rows) {
        const auto items = Sources(row.first ? std::vector<std::string>{row.source + test::ID3v1Record("x"), a}
                                             : std::vector<std::string>{a, row.source});
        ASSERT_EQ(Join(dir_ / "out.mp3", items), StitchJoin::Outcome::Finished) << row.name;
        EXPECT_EQ(test::HexOf(test::ReadFileBytes(dir_ / "out.mp3")), test::HexOf(row.first ? row.copied + a : a + row.copied))
            << row.name;
        fs::remove(dir_ / "out.mp3");
    }
}

// The walk over an APE tag's items reads their heads and keys, not their values.
TEST_F(JoinAudioBytesTest, AnApeTagsValuesAreNotRead) {
    const std::string picture(4 * 1024 * 1024, '\xA5');
    const std::string source =
        streams_[1] + test::ApeTag(test::ApeItem("Title", "x") + test::ApeItem("Cover Art (Front)", picture, kApeBinary), 2, true);
    test::WriteFileBytes(dir_ / "1.mp3", source);
    std::unique_ptr<BinaryStream> stream = BinaryStream::Open(dir_ / "1.mp3", false);
    ASSERT_TRUE(stream);
    std::uint64_t asked = 0;
    BinaryStream::ReadObserver = [&asked](std::uint64_t, std::uint64_t count) { asked += count; };
    const SourcePlan plan = PlanSource(false, AudioMetaData::kKindNone, 0, *stream);
    BinaryStream::ReadObserver = nullptr;
    EXPECT_EQ(plan.start, 0u);
    EXPECT_EQ(plan.end, streams_[1].size());
    EXPECT_LT(asked, 1024u);
}

TEST_F(JoinAudioBytesTest, AnOutputThatIsOneOfTheSourcesIsRefused) {
    struct Row {
        const char* name;
        // Makes the output's name (the sources are 1.mp3, 2.mp3, 3.mp3) and may change the sources' names.
        std::function<fs::path(const fs::path& dir, std::vector<std::shared_ptr<FolderItem>>& items)> output;
    };
    const Row rows[] = {
        {"the same path", [](const fs::path& dir, auto&) { return dir / "1.mp3"; }},
        {"the same path spelt otherwise", [](const fs::path& dir, auto&) { return dir / "." / ".." / dir.filename() / "2.mp3"; }},
        {"a symbolic link to a source",
         [](const fs::path& dir, auto&) {
             fs::create_symlink(dir / "2.mp3", dir / "link.mp3");
             return dir / "link.mp3";
         }},
        {"a source named by a symbolic link to the output",
         [](const fs::path& dir, auto& items) {
             fs::create_symlink("3.mp3", dir / "link.mp3");
             items[2] = std::make_shared<FolderItem>(dir / "link.mp3");
             return dir / "3.mp3";
         }},
        {"a hard link to a source",
         [](const fs::path& dir, auto&) {
             fs::create_hard_link(dir / "3.mp3", dir / "hard.mp3");
             return dir / "hard.mp3";
         }},
        {"a relative path to a source", [](const fs::path& dir, auto&) { return fs::relative(dir / "2.mp3"); }},
        {"a source named by a relative path",
         [](const fs::path& dir, auto& items) {
             items[0] = std::make_shared<FolderItem>(fs::relative(dir / "1.mp3"));
             return dir / "1.mp3";
         }},
        {"a source among ones that cannot be opened",
         [](const fs::path& dir, auto& items) {
             items[0] = nullptr;
             items[1] = std::make_shared<FolderItem>(dir / "missing.mp3");
             return dir / "3.mp3";
         }},
    };
    const std::vector<std::string> contents{Id3v2("One") + streams_[0], streams_[1], streams_[2]};
    for (const Row& row : rows) {
        const test::TempDir dir;
        std::vector<std::shared_ptr<FolderItem>> items;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            test::WriteFileBytes(dir / (std::to_string(i + 1) + ".mp3"), contents[i]);
            items.push_back(std::make_shared<FolderItem>(dir / (std::to_string(i + 1) + ".mp3")));
        }
        const fs::path output = row.output(dir.Path(), items);
        const std::vector<std::string> before = test::SortedNames(dir.Path());
        try {
            Join(output, items);
            ADD_FAILURE() << row.name << ": not refused";
        } catch (const IOException& e) {
            EXPECT_EQ(e.Message(), "the output " + output.string() + " is one of the sources") << row.name;
        }
        EXPECT_EQ(test::SortedNames(dir.Path()), before) << row.name << ": a file was made or removed";
        for (std::size_t i = 0; i < contents.size(); ++i)
            EXPECT_TRUE(test::ReadFileBytes(dir / (std::to_string(i + 1) + ".mp3")) == contents[i]) << row.name;
    }
}

}  // namespace
