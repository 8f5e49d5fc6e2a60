// libFuzzer target: each input becomes a file that AudioMetaData.Read reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"

namespace {

// One scratch file per process, rewritten for every input and removed at exit.
const std::string& ScratchPath() {
    static const std::string path = [] {
        std::string name = "/tmp/korvane-fuzz-XXXXXX.mp3";
        const int fd = ::mkstemps(name.data(), 4);
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(ScratchPath().c_str()); });
        return name;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchPath();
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
