// libFuzzer target: each input becomes a file that AudioMetaData.Read reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"

namespace {

// One scratch file per process in the temporary folder, rewritten for every input and removed
// at exit. Its name is kept in storage that is never destroyed: exit handlers run after the
// destructors of statics made later than they were registered.
const char* ScratchPath() {
    static char path[4096] = {};
    if (path[0] == '\0') {
        const std::string pattern = (std::filesystem::temp_directory_path() / "korvane-fuzz-XXXXXX.mp3").string();
        if (pattern.size() >= sizeof path) std::abort();
        std::copy(pattern.begin(), pattern.end(), path);
        const int fd = ::mkstemps(path, 4);
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(path); });
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = ScratchPath();
    {
        std::unique_ptr<BinaryStream> stream = BinaryStream::Create(path);
        if (!stream) std::abort();
        stream->Write(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    FolderItem file(path);
    AudioMetaData tag(nullptr, false);
    tag.Read(&file, false);
    // Touch what the reader filled.
    std::size_t total = tag.TagVersion().size() + tag.TagType().size();
    for (const auto& picture : tag.artwork) total += picture->RAWPictureData.LenB() + picture->typeAsString().LenB();
    for (const auto& comment : tag.Comments) total += comment->value.LenB();
    return total == static_cast<std::size_t>(-1) ? 1 : 0;
}
