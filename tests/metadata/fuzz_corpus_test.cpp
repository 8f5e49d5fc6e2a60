// Replays the fuzzing seeds and every regression file the fuzzer found through AudioMetaData.Read,
// and runs the fuzz target itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "metadata/audio_metadata.h"
#include "runtime/runtime_exception.h"
#include "tests/support/test_support.h"

namespace {

TEST(FuzzCorpus, EveryFileReadsWithoutFault) {
    std::size_t files = 0;
    for (const char* folder : {"fuzz/corpus", "fuzz/regressions"}) {
        const std::filesystem::path dir = std::filesystem::path(KORVANE_SOURCE_DIR) / folder;
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            const FolderItem file(entry.path());
            AudioMetaData tag(nullptr, false);
            try {
                tag.Read(&file, false);
            } catch (const RuntimeException&) {
            }
            ++files;
        }
    }
    EXPECT_GT(files, 0u);
}

// The target keeps one scratch file in the temporary folder while it runs, and removes it at exit.
TEST(FuzzTarget, RemovesItsScratchFileAtExit) {
    test::TempDir temporary;
    std::string files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KORVANE_SOURCE_DIR) / "fuzz/corpus")) {
        files += " " + test::ShellQuote(entry.path().string());
    }
    const std::string entriesWhileRunning = test::Output("TMPDIR=" + test::ShellQuote(temporary.Path().string()) + " " +
                                                         test::ShellQuote(KORVANE_FUZZ_TARGET_RUNNER) + files);
    EXPECT_EQ(entriesWhileRunning, "1\n");
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
}

}  // namespace
