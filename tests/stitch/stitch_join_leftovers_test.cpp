// The join's temporary file and what runs ended by SIGKILL, a crash or a power cut left behind:
// the next join into the same name removes them; a live run's files are never taken, through
// the tag step too, where the tag writer may put its copy in the temporary file's place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "metadata/audio_metadata.h"
#include "runtime/replacement_file.h"
#include "runtime/runtime_exception.h"
#include "stitch/stitch_join.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// What another join into output removes before it starts.
std::function<bool(std::string_view)> JoinsInto(const fs::path& output) {
    return [output](std::string_view name) { return IsJoinFileName(name, output); };
}

class JoinLeftovers : public ::testing::Test {
protected:
    // Joins source.mp3 (its bytes) into name.
    StitchJoin::Outcome Join(const std::string& name, const std::string& bytes, StitchJoin::Hooks hooks = {}) {
        test::WriteFileBytes(dir_ / "source.mp3", bytes);
        const auto source = std::make_shared<FolderItem>(dir_ / "source.mp3");
        StitchJoin join(dir_ / name, std::move(hooks));
        return join.Run(1, [&](int) { return source; });
    }
    std::vector<std::string> Names() const { return test::SortedNames(dir_.Path()); }
    static std::string Audio() { return std::string("\xFF\xFB\x90\x64", 4) + std::string(3000, 'a'); }

    test::TempDir dir_;
};

TEST_F(JoinLeftovers, TheNextJoinIntoTheNameRemovesWhatKilledRunsLeftAndNothingElse) {
    for (const std::string& name : {std::string("out.mp3"), std::string(100, 'n') + ".mp3"}) {
        SCOPED_TRACE(name.size());
        for (const auto& entry : fs::directory_iterator(dir_.Path())) fs::remove(entry.path());
        const fs::path output = dir_ / name;
        const std::string temporary = ReplacementPrefix(output, ".stitch-") + "abcd1234";
        const std::string tagCopy = ReplacementPrefix(temporary, ".tagwrite-") + "0a1b2c3d";
        test::WriteFileBytes(dir_ / temporary, "a killed join's file");
        test::WriteFileBytes(dir_ / tagCopy, "a killed tag writer's copy");
        test::WriteFileBytes(dir_ / ".other.mp3.stitch-abcd1234", "another name's file");
        // A user's hidden file that shares the beginning of the copies' names.
        const std::string users = ReplacementPrefix(ReplacementPrefix(output, ".stitch-"), "") + "userfile";
        test::WriteFileBytes(dir_ / users, "the user's");
        // A live run into the same name.
        fs::path live;
        const int held = CreateReplacementFile(output, ".stitch-", 0600, live);
        ASSERT_GE(held, 0);

        ASSERT_EQ(Join(name, Audio()), StitchJoin::Outcome::Finished);
        EXPECT_TRUE(test::ReadFileBytes(output) == Audio());
        std::vector<std::string> expected{".other.mp3.stitch-abcd1234", users, live.filename().string(), name, "source.mp3"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(), expected);
        ::close(held);
    }
}

TEST_F(JoinLeftovers, ARunsTemporaryFileIsHeldThroughTheCopyAndTheTagStep) {
    const fs::path output = dir_ / "out.mp3";
    int removed = 0, checks = 0;
    StitchJoin::Hooks hooks;
    hooks.ChunkWritten = [&] {
        removed += RemoveAbandonedReplacementFiles(dir_.Path(), JoinsInto(output));
        ++checks;
    };
    hooks.TagStep = [&](const FolderItem& joined, const auto&) {
        removed += RemoveAbandonedReplacementFiles(dir_.Path(), JoinsInto(output));
        ++checks;
        EXPECT_TRUE(fs::exists(joined.Path()));
    };
    ASSERT_EQ(Join("out.mp3", std::string(StitchJoin::kChunkSize + 10, 'x'), hooks), StitchJoin::Outcome::Finished);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(fs::file_size(output), StitchJoin::kChunkSize + 10);
}

TEST_F(JoinLeftovers, TheTagWritersCopyTakesTheJoinedFilesPlaceAndItsLock) {
    const std::string audio = test::ReadFileBytes(test::MakeMp3(dir_ / "made.mp3", 1.0));
    fs::remove(dir_ / "made.mp3");
    int removed = 0;
    StitchJoin::Hooks hooks;
    hooks.TagStep = [&](const FolderItem& joined, const std::function<void(int)>& hold) {
        struct stat before {}, after {};
        ASSERT_EQ(::stat(joined.Path().c_str(), &before), 0);
        // No room for a tag in front of the audio: the writer renames a new copy over the file,
        // and hands it over locked.
        AudioMetaData tag(AudioMetaData::kKindID3, 2, 4);
        tag.Title = Text(std::string("Joined"));
        tag.HoldReplacement = hold;
        ASSERT_TRUE(tag.WriteTo(&joined));
        ASSERT_EQ(::stat(joined.Path().c_str(), &after), 0);
        EXPECT_NE(before.st_ino, after.st_ino);
        // Another run into the same name, starting now, takes nothing of this one.
        removed += RemoveAbandonedReplacementFiles(dir_.Path(), JoinsInto(dir_ / "out.mp3"));
    };
    ASSERT_EQ(Join("out.mp3", audio, hooks), StitchJoin::Outcome::Finished);
    const std::string joined = test::ReadFileBytes(dir_ / "out.mp3");
    EXPECT_EQ(joined.substr(0, 3), "ID3");
    EXPECT_TRUE(test::AfterID3v2Tag(joined) == audio);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"out.mp3", "source.mp3"}));
}

TEST_F(JoinLeftovers, AJoinedFileGoneOrTakenByAnotherInTheTagStepFailsTheRun) {
    struct Row {
        const char* what;
        std::function<void(const fs::path& joined, int& held)> tagStep;
    };
    const Row rows[] = {
        {"removed", [](const fs::path& joined, int&) { fs::remove(joined); }},
        {"replaced by a file that another run holds",
         [this](const fs::path& joined, int& held) {
             test::WriteFileBytes(dir_ / "other", "other");
             held = LockReplacementFile(dir_ / "other");
             fs::rename(dir_ / "other", joined);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::WriteFileBytes(dir_ / "out.mp3", "kept");
        int held = -1;
        StitchJoin::Hooks hooks;
        hooks.TagStep = [&](const FolderItem& joined, const auto&) { row.tagStep(joined.Path(), held); };
        EXPECT_THROW(Join("out.mp3", Audio(), hooks), IOException);
        EXPECT_EQ(test::ReadFileBytes(dir_ / "out.mp3"), "kept");
        EXPECT_EQ(Names(), (std::vector<std::string>{"out.mp3", "source.mp3"}));
        if (held >= 0) ::close(held);
    }
}

}  // namespace
