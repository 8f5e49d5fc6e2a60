// Byte builders shared by the reader tests: numbers in either byte order and file-reading shortcuts.
#pragma once

#include <cstdint>
#include <string>

#include "metadata/audio_metadata.h"
#include "tests/support/test_support.h"

namespace test {

inline std::string BigEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
    return out;
}

inline std::string LittleEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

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
