// Reading byte-built or generated files into a new AudioMetaData.
#pragma once

#include <filesystem>
#include <string>

#include "metadata/audio_metadata.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace test {

// Writes bytes to dir/name and reads the file into a new object.
inline AudioMetaData ReadBytes(const TempDir& dir, const std::string& name, const std::string& bytes) {
    WriteFileBytes(dir / name, bytes);
    const FolderItem file(dir / name);
    AudioMetaData tag(nullptr, false);
    tag.Read(&file, false);
    return tag;
}

inline AudioMetaData ReadPath(const std::filesystem::path& path) {
    const FolderItem file(path);
    AudioMetaData tag(nullptr, false);
    tag.Read(&file, false);
    return tag;
}

}  // namespace test
