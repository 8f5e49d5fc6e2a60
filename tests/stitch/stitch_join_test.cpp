// The join without a window: byte-exact outputs for each kind of source, the stop flag, failures,
// the temporary file, and sources left untouched.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "metadata/audio_metadata.h"
#include "runtime/binary_stream.h"
#include "runtime/runtime_exception.h"
#include "stitch/stitch_join.h"
#include "stitch/stitch_plan.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Pretend MPEG audio: a frame sync, then distinct bytes.
std::string Audio(const std::string& marker, std::size_t size = 300) {
    // The four leading bytes make each piece start like an MPEG frame; the marker makes pieces of
    // equal size differ.
    std::string audio = std::string("\xFF\xFB\x90\x64", 4) + marker;
    while (audio.size() < size) audio += static_cast<char>('a' + audio.size() % 26);
    // Also cuts a marker longer than size, so the result is always exactly size bytes.
    audio.resize(size);
    return audio;
}

std::string Id3v2(const std::string& title, std::size_t padding = 20) {
    // The leading '\0' is the text encoding byte of the TIT2 frame. The padding zeros lie inside
    // the tag, so they do not count as audio.
    return test::Tag(3, 0, test::Frame23("TIT2", '\0' + title) + std::string(padding, '\0'));
}

struct JoinResult {
    // Starts as Stopped, so a Run that throws leaves no Finished behind.
    StitchJoin::Outcome outcome = StitchJoin::Outcome::Stopped;
    std::string output;
    std::vector<StitchJoin::CopiedRange> ranges;
};

class StitchJoinTest : public ::testing::Test {
protected:
    // Writes the sources as 1.mp3, 2.mp3, ... and joins them into out.mp3.
    std::vector<std::shared_ptr<FolderItem>> Sources(const std::vector<std::string>& contents) {
        std::vector<std::shared_ptr<FolderItem>> items;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            // Only the first source ends in .mp3; the later ones are named 2.src, 3.src and so on.
            const fs::path path = dir_ / (std::to_string(i + 1) + (i == 0 ? ".mp3" : ".src"));
            test::WriteFileBytes(path, contents[i]);
            items.push_back(std::make_shared<FolderItem>(path));
        }
        return items;
    }

    JoinResult Join(const std::vector<std::shared_ptr<FolderItem>>& items, StitchJoin::Hooks hooks = {}) {
        std::vector<std::string> before;
        // Snapshots each source before the run, taking "" for a null entry or for anything that is
        // not a regular file. That keeps the snapshot from opening a FIFO and blocking.
        for (const auto& item : items) before.push_back(item && fs::is_regular_file(item->Path()) ? test::ReadFileBytes(item->Path()) : "");
        StitchJoin join(Output(), std::move(hooks));
        JoinResult result;
        // Run counts sources from 1, hence the shift back to a 0-based index.
        result.outcome = join.Run(static_cast<int>(items.size()), [&](int i) { return items[static_cast<std::size_t>(i - 1)]; });
        result.ranges = join.Ranges();
        // The output is read only when it exists, so a failed run leaves result.output empty.
        if (fs::exists(Output())) result.output = test::ReadFileBytes(Output());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Every source that is still a regular file must have the bytes it had before the run.
            if (items[i] && fs::is_regular_file(items[i]->Path())) {
                EXPECT_EQ(test::ReadFileBytes(items[i]->Path()), before[i]) << "source changed";
            }
        }
        return result;
    }

    std::string Join(const std::vector<std::string>& contents) { return Join(Sources(contents)).output; }

    fs::path Output() const { return dir_ / "out.mp3"; }
    // Nothing but the sources and the output (or nothing in its place) in the folder.
    std::size_t FilesInFolder() const {
        // Counts every entry, hidden temporary files included, which is how tests find leftovers.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()));
    }

    test::TempDir dir_;
};

TEST(JoinTagSize, FourthByteKeepsItsTopBit) {
    // Each of the first three bytes gives 7 bits: 2 × 128 + 1 = 257.
    EXPECT_EQ(JoinTagSize(test::Bytes({0, 0, 2, 1})), 257u);
    // The fourth byte's top bit is not masked, so 0x80 alone counts 128.
    EXPECT_EQ(JoinTagSize(test::Bytes({0, 0, 0, 0x80})), 128u);
    // (1 << 7) | 0x80 is still 128 because the two bits overlap and are ORed, not added.
    EXPECT_EQ(JoinTagSize(test::Bytes({0, 0, 1, 0x80})), 128u);  // the top bit falls on the third byte's lowest
    // The same overlap gives 0x7F7F7F | 0xFF packed into 28 bits, 2^28 − 1.
    EXPECT_EQ(JoinTagSize(test::Bytes({0xFF, 0xFF, 0xFF, 0xFF})), (std::uint64_t{1} << 28) - 1);
    // Fewer than four size bytes give 0.
    EXPECT_EQ(JoinTagSize(test::Bytes({0, 0})), 0u);
}

TEST_F(StitchJoinTest, BytesOfEachKindOfSource) {
    const std::string a = Audio("first"), b = Audio("second"), c = Audio("third");
    const std::string v1 = test::ID3v1Record("Old");
    const std::string v1Zero = v1;  // genre byte 0x00 ends the file
    struct Row {
        const char* name;
        std::vector<std::string> sources;
        std::string expected;
    };
    // A 10-byte header plus 257 bytes of tag, so the audio of that source starts at offset 267.
    const std::string tag257 = std::string("ID3\x03\x00\x00", 6) + test::Bytes({0, 0, 2, 1}) + std::string(257, '\0');
    const std::string tag128 = std::string("ID3\x03\x00\x00", 6) + test::Bytes({0, 0, 0, 0x80}) + std::string(128, '\0');
    const std::string m4a = test::Atom("ftyp", "M4A ") + test::Atom("moov", "") + test::Atom("mdat", b);
    const std::string wav = test::Wav(test::WavChunk("fmt ", std::string(16, '\1')) + test::WavChunk("id3 ", Id3v2("W")));
    const std::string aiff = test::Aiff(test::AiffChunk("COMM", std::string(18, '\2')) + test::AiffChunk("ID3 ", Id3v2("A")));
    // A small file whose tag's title begins with "TAG" 128 bytes before the file's end.
    const std::string small = Audio("small", 60);
    // With the tag and small together, end − 128 falls exactly on the "TAG" at the start of the
    // title. The length is 3 + (128 − 60 − 3) = 68 characters, and the ASSERT below checks where
    // it lands.
    const std::string titleTAG = "TAG" + std::string(128 - small.size() - 3, 'x');
    ASSERT_EQ((Id3v2(titleTAG, 0) + small).substr(Id3v2(titleTAG, 0).size() + small.size() - 128, 3), "TAG");
    const Row rows[] = {
        {"single source", {Id3v2("One") + a}, Id3v2("One") + a},
        {"sources ending in 0x00 bytes keep them", {a + '\0', b + std::string(3, '\0')}, a + '\0' + b + std::string(3, '\0')},
        {"later sources lose their ID3v2 tags", {Id3v2("One") + a, Id3v2("Two", 500) + b, Id3v2("Three", 0) + c},
         Id3v2("One") + a + b + c},
        {"size bytes 00 00 02 01: from offset 267", {a, tag257 + b}, a + b},
        {"size bytes 00 00 00 80: from offset 138", {a, tag128 + b}, a + b},
        {"later source with only an ID3v1 record", {a, b + v1}, a + b},
        {"no trailing ID3v1 record of any source", {Id3v2("One") + a + v1, Id3v2("Two") + b + v1, c + v1Zero}, Id3v2("One") + a + b + c},
        {"first source with only an ID3v1 record", {a + v1, b}, a + b},
        {"later MPEG-4, WAV and AIFF sources whole", {a, m4a, wav, aiff}, a + m4a + wav + aiff},
        {"later source without a tag whole", {a, b}, a + b},
        {"later source of another kind whole", {a, "not audio\n" + std::string(1, '\0')}, a + "not audio\n" + '\0'},
        {"empty sources give nothing", {"", a, ""}, a},
        {"an ID3v2 size past the end gives nothing", {a, std::string("ID3\x03\x00\x00\x00\x00\x7F\x7F", 10) + b, c}, a + c},
        {"a tag that is all the file gives nothing", {a, Id3v2("Two")}, a},
        {"\"TAG\" inside the first source's ID3v2 tag is no ID3v1 record", {Id3v2(titleTAG, 0) + small, b},
         Id3v2(titleTAG, 0) + small + b},
        {"\"TAG\" inside a later source's ID3v2 tag is no ID3v1 record", {a, Id3v2(titleTAG, 0) + small}, a + small},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(test::HexOf(Join(row.sources)), test::HexOf(row.expected)) << row.name;
        // Removes the output after each row, so no row joins over the previous row's file.
        fs::remove(Output());
    }
}

TEST_F(StitchJoinTest, ALengthOfWholeChunksKeepsItsFinalZeroInTheLastChunk) {
    // The source fills exactly two chunks and ends in 0x00. The hook counts chunk writes, and the
    // single range must reach the full length, so the final zero is kept.
    std::string source = Audio("big", 2 * StitchJoin::kChunkSize);
    source.back() = '\0';
    std::vector<std::uint64_t> chunks;
    const auto items = Sources({source});
    const JoinResult result = Join(items, {.ChunkWritten = [&] { chunks.push_back(fs::file_size(dir_ / "1.mp3")); }});
    EXPECT_EQ(chunks.size(), 2u);
    EXPECT_TRUE(result.output == source);
    ASSERT_EQ(result.ranges.size(), 1u);
    EXPECT_EQ(result.ranges[0].end, source.size());
}

TEST_F(StitchJoinTest, RangesSayWhatEachSourceGave) {
    const std::string a = Audio("a"), b = Audio("b");
    const JoinResult result = Join(Sources({Id3v2("One") + a, Id3v2("Two") + b + test::ID3v1Record("x"), ""}));
    ASSERT_EQ(result.ranges.size(), 3u);
    // The ranges hold the start and end of the bytes taken from each source and, in offset, where
    // they begin in the output. The first source keeps its tag from 0. The second starts after its
    // ID3v2 tag and ends before its ID3v1 record. The empty third source gives an empty range.
    EXPECT_EQ(result.ranges[0].start, 0u);
    EXPECT_EQ(result.ranges[0].end, Id3v2("One").size() + a.size());
    EXPECT_EQ(result.ranges[1].start, Id3v2("Two").size());
    EXPECT_EQ(result.ranges[1].end, Id3v2("Two").size() + b.size());
    // The second source's bytes begin in the output where the first source's bytes end.
    EXPECT_EQ(result.ranges[1].offset, result.ranges[0].end);
    EXPECT_EQ(result.ranges[2].start, result.ranges[2].end);
}

TEST_F(StitchJoinTest, NoSourcesGiveAnEmptyFileAndTheTagStep) {
    bool tagStep = false;
    // With no sources the run still finishes, creates an empty output and calls the tag step on
    // it.
    const JoinResult result = Join({}, {.TagStep = [&](const FolderItem& joined, const auto&) {
                                          tagStep = true;
                                          EXPECT_EQ(fs::file_size(joined.Path()), 0u);
                                      }});
    EXPECT_EQ(result.outcome, StitchJoin::Outcome::Finished);
    EXPECT_TRUE(tagStep);
    EXPECT_TRUE(fs::exists(Output()));
    EXPECT_EQ(fs::file_size(Output()), 0u);
}

TEST_F(StitchJoinTest, TheTagStepSeesTheJoinedAudioBeforeItTakesItsName) {
    // The older output must stay until the tag step has run. Only then does the tagged temporary
    // file take out.mp3's name.
    test::WriteFileBytes(Output(), "an older file");
    const std::string a = Audio("a"), b = Audio("b");
    std::vector<std::string> events;
    StitchJoin::Hooks hooks;
    hooks.SourceCopied = [&](const AudioMetaData& tags) { events.push_back("copied " + tags.Title.ToUTF8()); };
    hooks.SourceFinished = [&](int index) { events.push_back("finished " + std::to_string(index)); };
    hooks.TagStep = [&](const FolderItem& joined, const auto&) {
        events.push_back("tag step");
        // The joined file is a separate file in the output's folder.
        EXPECT_EQ(joined.Path().parent_path(), dir_.Path());
        EXPECT_NE(joined.Path(), Output());
        EXPECT_EQ(test::ReadFileBytes(joined.Path()), a + b);
        EXPECT_EQ(test::ReadFileBytes(Output()), "an older file");
        // Whatever the tag step writes into the joined file becomes the output.
        test::WriteFileBytes(joined.Path(), "tagged" + a + b);
    };
    const JoinResult result = Join(Sources({a, b}), hooks);
    EXPECT_EQ(result.outcome, StitchJoin::Outcome::Finished);
    EXPECT_EQ(result.output, "tagged" + a + b);
    // Each source is reported as copied and then finished, in list order, and the tag step comes
    // last.
    EXPECT_EQ(events, (std::vector<std::string>{"copied 1", "finished 1", "copied 2", "finished 2", "tag step"}));
    // 1.mp3, 2.src and out.mp3 only: no temporary file remains.
    EXPECT_EQ(FilesInFolder(), 3u);
}

TEST_F(StitchJoinTest, TheStopFlagEndsTheRunAtEachOfItsTests) {
    // The flag is tested before opening, after opening, before each chunk, after closing and
    // before the progress; raise it at the n-th test.
    const std::string big = Audio("big", StitchJoin::kChunkSize + 10);
    // A source of one chunk plus 10 bytes takes two chunks, which makes six tests in all. raiseAt
    // reaches every one of them.
    for (int raiseAt = 1; raiseAt <= 6; ++raiseAt) {
        test::WriteFileBytes(Output(), "kept");
        int tests = 0;
        std::vector<int> finished;
        bool tagStep = false;
        StitchJoin::Hooks hooks;
        // Answers true from the raiseAt-th test onward.
        hooks.StopRequested = [&] { return ++tests >= raiseAt; };
        hooks.SourceFinished = [&](int index) { finished.push_back(index); };
        hooks.TagStep = [&](const FolderItem&, const auto&) { tagStep = true; };
        const JoinResult result = Join(Sources({big}), hooks);
        EXPECT_EQ(result.outcome, StitchJoin::Outcome::Stopped) << raiseAt;
        EXPECT_FALSE(tagStep);
        EXPECT_TRUE(result.output == "kept") << "an existing file keeps its bytes";
        EXPECT_TRUE(finished.empty()) << raiseAt;
        // 1.mp3 and out.mp3 only.
        EXPECT_EQ(FilesInFolder(), 2u) << "no temporary file is left";
    }
}

TEST_F(StitchJoinTest, ASourceThatIsGoneFailsTheRunAndLeavesNothing) {
    test::WriteFileBytes(Output(), "kept");
    auto items = Sources({Audio("a"), Audio("b"), Audio("c")});
    // Removing the middle source after listing makes the run fail only when it reaches that
    // source. By then the first source has been copied into the temporary file.
    fs::remove(items[1]->Path());
    bool tagStep = false;
    EXPECT_THROW(Join(items, {.TagStep = [&](const FolderItem&, const auto&) { tagStep = true; }}), IOException);
    EXPECT_FALSE(tagStep);
    EXPECT_EQ(test::ReadFileBytes(Output()), "kept");
    EXPECT_EQ(FilesInFolder(), 3u);  // 1.mp3, 3.src and out.mp3
    items[1] = nullptr;
    // A null entry in the list throws NilObjectException, not IOException.
    EXPECT_THROW(Join(items), NilObjectException);
    // A FIFO in the list fails the run too, and does not hold it up.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.mp3").c_str(), 0600), 0);
    items[1] = std::make_shared<FolderItem>(dir_ / "fifo.mp3");
    // The FIFO must fail without Run waiting on it; the snapshot in Join skips it for the same
    // reason.
    EXPECT_THROW(Join(items), IOException);
}

TEST_F(StitchJoinTest, AFailedWriteFailsTheRunAndLeavesNothing) {
    struct SeamGuard {
        ~SeamGuard() { BinaryStream::WriteFunction = nullptr; }
    } guard;
    const auto items = Sources({Audio("a", 5000), Audio("b", 5000)});
    // The first source is 5000 bytes, so the run fails on the very first write, exactly at the
    // second source and in the middle of it.
    for (const std::size_t failAfter : {std::size_t{0}, std::size_t{5000}, std::size_t{7000}}) {
        std::size_t written = 0;
        // A full disk: writes succeed up to failAfter bytes, then write short and fail.
        BinaryStream::WriteFunction = [&](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
            if (written >= failAfter) {
                errno = ENOSPC;
                return -1;
            }
            // Lets a write reach failAfter at most, so the write before the failing one can be
            // short.
            const std::size_t take = std::min(size, failAfter - written);
            written += take;
            return ::pwrite(fd, data, take, offset);
        };
        bool tagStep = false;
        // The write failure must throw before the tag step is reached.
        EXPECT_THROW(Join(items, {.TagStep = [&](const FolderItem&, const auto&) { tagStep = true; }}), IOException) << failAfter;
        EXPECT_FALSE(tagStep);
        // This test has no older output, so none may appear.
        EXPECT_FALSE(fs::exists(Output()));
        // 1.mp3 and 2.src only.
        EXPECT_EQ(FilesInFolder(), 2u);
    }
}

TEST_F(StitchJoinTest, AFailingTagStepLeavesNothing) {
    test::WriteFileBytes(Output(), "kept");
    // An exception from the tag step fails the run too; the older output keeps its bytes and the
    // temporary file is removed.
    EXPECT_THROW(Join(Sources({Audio("a")}), {.TagStep = [](const FolderItem&, const auto&) { throw IOException("no tag"); }}),
                 IOException);
    EXPECT_EQ(test::ReadFileBytes(Output()), "kept");
    EXPECT_EQ(FilesInFolder(), 2u);
}

TEST_F(StitchJoinTest, AnOutputInAFolderThatCannotBeMadeFails) {
    test::WriteFileBytes(dir_ / "file", "a file where a folder must be");
    const auto items = Sources({Audio("a")});
    StitchJoin join(dir_ / "file" / "out.mp3", {});
    // The output's folder is a regular file, so the run must throw IOException.
    EXPECT_THROW(join.Run(1, [&](int) { return items[0]; }), IOException);
}

// Each failure names the file it concerns (the output for every write, never the hidden
// temporary file) and keeps the system's errno, whose text ends the message.
TEST_F(StitchJoinTest, EachFailureNamesItsFileAndTheSystemsReason) {
    struct SeamGuard {
        ~SeamGuard() { BinaryStream::WriteFunction = nullptr; }
    } guard;
    struct Row {
        const char* name;
        // Prepares the failure; returns the output to join into.
        std::function<fs::path(std::vector<std::shared_ptr<FolderItem>>& items, StitchJoin::Hooks& hooks)> prepare;
        int source;  // the source named, 1 upwards; 0: the output
        int errorNumber;
    };
    const Row rows[] = {
        {"a source removed after listing",
         [&](auto& items, auto&) {
             // Removes 2.src after listing, so the run meets ENOENT when it opens it.
             fs::remove(items[1]->Path());
             return Output();
         },
         2, ENOENT},
        {"a FIFO among the sources",
         [&](auto& items, auto&) {
             fs::remove(dir_ / "fifo.mp3");
             EXPECT_EQ(::mkfifo((dir_ / "fifo.mp3").c_str(), 0600), 0);
             // A FIFO as the first source fails with EINVAL, naming the FIFO.
             items[0] = std::make_shared<FolderItem>(dir_ / "fifo.mp3");
             return Output();
         },
         1, EINVAL},
        {"a source cut short while it is copied",
         [&](auto& items, auto& hooks) {
             test::WriteFileBytes(items[1]->Path(), Audio("b", StitchJoin::kChunkSize + 5000));
             // The first source of 300 bytes takes one chunk, so the second ChunkWritten comes
             // after the second source's first chunk. Cutting that source to 1000 bytes then
             // leaves it short of what is still to be read, which gives ENODATA.
             hooks.ChunkWritten = [path = items[1]->Path(), chunks = 0]() mutable {
                 if (++chunks == 2) fs::resize_file(path, 1000);  // after the second source's first chunk
             };
             return Output();
         },
         2, ENODATA},
        {"a full disk",
         [&](auto&, auto&) {
             // Every write fails, and the failure must name the output, not the hidden temporary
             // file.
             BinaryStream::WriteFunction = [](int, const void*, std::size_t, off_t) -> ssize_t {
                 errno = ENOSPC;
                 return -1;
             };
             return Output();
         },
         0, ENOSPC},
        {"a file where the output's folder must be",
         [&](auto&, auto&) {
             test::WriteFileBytes(dir_ / "file", "not a folder");
             return dir_ / "file" / "out.mp3";
         },
         0, ENOTDIR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto items = Sources({Audio("a"), Audio("b")});
        StitchJoin::Hooks hooks;
        const fs::path output = row.prepare(items, hooks);
        // Row source 0 means the output; otherwise it is a 1-based index into items.
        const fs::path named = row.source == 0 ? output : items[static_cast<std::size_t>(row.source - 1)]->Path();
        try {
            StitchJoin join(output, hooks);
            join.Run(2, [&](int i) { return items[static_cast<std::size_t>(i - 1)]; });
            ADD_FAILURE() << "the run did not fail";
        } catch (const IOException& e) {
            // Compares canonical forms, so the same file spelled differently still matches.
            EXPECT_EQ(fs::weakly_canonical(e.Path()), fs::weakly_canonical(named));
            EXPECT_EQ(e.ErrorNumber(), row.errorNumber);
            const std::string reason = std::strerror(row.errorNumber);
            EXPECT_TRUE(e.Message().find(named.filename().string()) != std::string::npos) << e.Message();
            // The message must name the file and end with ": " followed by the system's text for
            // that errno.
            EXPECT_TRUE(e.Message().ends_with(": " + reason)) << e.Message();
        }
        BinaryStream::WriteFunction = nullptr;
        // No row may leave an output behind.
        EXPECT_FALSE(fs::exists(Output()));
    }
}

TEST_F(StitchJoinTest, ASymbolicLinkNamesTheFileThatIsReplaced) {
    test::WriteFileBytes(dir_ / "target.mp3", "old");
    // out.mp3 is a link to target.mp3. The join writes into the target and leaves the link in
    // place.
    fs::create_symlink(dir_ / "target.mp3", Output());
    const std::string a = Audio("a");
    Join(Sources({a}));
    EXPECT_TRUE(fs::is_symlink(Output()));
    EXPECT_EQ(test::ReadFileBytes(dir_ / "target.mp3"), a);
}

TEST_F(StitchJoinTest, RealTaggedFilesJoinWithoutTheirTags) {
    // Three ffmpeg MP3s tagged by mutagen: ID3v2.3 with a picture and an ID3v1 record.
    std::vector<std::string> sources, audio;
    for (int i = 1; i <= 3; ++i) {
        // Durations of 0.75, 1.0 and 1.25 seconds give three sources of different lengths.
        const fs::path path = test::MakeMp3(dir_ / ("s" + std::to_string(i) + ".mp3"), 0.5 + 0.25 * i);
        audio.push_back(test::ReadFileBytes(path));
        // The script adds a title and a 3000-byte picture as an ID3v2.3 tag; v1=2 also writes an
        // ID3v1 record.
        const std::string script =
            "import sys\nfrom mutagen.id3 import ID3, TIT2, APIC\nt = ID3()\nt.add(TIT2(encoding=1, text=['Track " +
            std::to_string(i) + "']))\nt.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=b'x' * 3000))\n"
            "t.save(sys.argv[1], v2_version=3, v1=2)\n";
        test::WriteFileBytes(dir_ / "tag.py", script);
        ASSERT_EQ(test::Run(std::string(test::kPython) + " " + test::ShellQuote((dir_ / "tag.py").string()) + " " +
                            test::ShellQuote(path.string())),
                  0);
        sources.push_back(test::ReadFileBytes(path));
        fs::remove(path);
    }
    fs::remove(dir_ / "tag.py");
    const std::string joined = Join(sources);
    // The first source is its ID3v2 tag, then the audio, then the 128-byte ID3v1 record, so this
    // is the tag's length.
    const std::size_t tag1 = sources[0].size() - audio[0].size() - 128;
    ASSERT_EQ(sources[0].substr(tag1, audio[0].size()), audio[0]);
    // The first source keeps its ID3v2 tag, but no source keeps its ID3v1 record, and later
    // sources lose their ID3v2 tags.
    EXPECT_TRUE(joined == sources[0].substr(0, tag1) + audio[0] + audio[1] + audio[2]);
}

TEST_F(StitchJoinTest, ASourceOf4GiBOrMoreIsCopiedWhole) {
    const std::uint64_t size = (std::uint64_t{1} << 32) + 300;
    struct statvfs fsStats {};
    // Skips unless the temporary folder has room for the join plus 1 GiB to spare.
    if (::statvfs(dir_.Path().c_str(), &fsStats) != 0 ||
        static_cast<std::uint64_t>(fsStats.f_bavail) * fsStats.f_frsize < size + (std::uint64_t{1} << 30))
        GTEST_SKIP() << "the temporary folder lacks room for a 4 GiB join";
    // A sparse later source with a tag: its size past 2^32 must not be cut to 32 bits.
    const std::string head = Id3v2("Big");
    const std::string tail = std::string("\xFF\xFB", 2) + "the end of a long file";
    {
        test::WriteFileBytes(dir_ / "2.src", head);
        const auto stream = BinaryStream::Open(dir_ / "2.src", true);
        // SetLength stretches the file past 4 GiB without writing it, so the file stays sparse on
        // file systems that allow it. The tail is then written at the very end.
        ASSERT_TRUE(stream && stream->SetLength(size));
        stream->SetPosition(size - tail.size());
        stream->Write(tail);
        ASSERT_FALSE(stream->WriteError());
    }
    test::WriteFileBytes(dir_ / "1.mp3", Audio("first"));
    const std::vector<std::shared_ptr<FolderItem>> items{std::make_shared<FolderItem>(dir_ / "1.mp3"),
                                                         std::make_shared<FolderItem>(dir_ / "2.src")};
    StitchJoin join(Output(), {});
    ASSERT_EQ(join.Run(2, [&](int i) { return items[static_cast<std::size_t>(i - 1)]; }), StitchJoin::Outcome::Finished);
    // The first source's 300 bytes come whole, and the second comes without its ID3v2 tag. For
    // example, 300 + (2^32 + 300) − head.size().
    EXPECT_EQ(join.BytesWritten(), 300 + size - head.size());
    EXPECT_EQ(fs::file_size(Output()), join.BytesWritten());
    const auto out = BinaryStream::Open(Output(), false);
    out->SetPosition(join.BytesWritten() - tail.size());
    // The tail at the end proves that the copy ran past 2^32 bytes and was not cut to 32 bits.
    EXPECT_EQ(out->Read(tail.size()), tail);
    out->SetPosition(0);
    EXPECT_EQ(out->Read(300), Audio("first"));
}

}  // namespace
