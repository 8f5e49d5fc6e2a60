// Replays the fuzzing seeds and every regression file the fuzzer found through AudioMetaData.Read.
#include <gtest/gtest.h>

#include <filesystem>

#include "metadata/audio_metadata.h"
#include "runtime/runtime_exception.h"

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

}  // namespace
