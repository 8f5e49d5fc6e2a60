// libFuzzer target: the input, cut into two or three sources, is joined as the stitch engine
// joins files. The join must end, take from each source only bytes it has, and write exactly
// the bytes of the ranges it reports.
//
// Input: byte 0 chooses two or three sources (its lowest bit), bytes 1 and 2 where the rest is
// cut (each a fraction of what remains, in 255ths), then the sources' bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "runtime/binary_stream.h"
#include "runtime/runtime_exception.h"
#include "stitch/stitch_join.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder for the process (in memory where the system offers it, so the join's syncs
// cost little), removed with its files when the process ends.
class ScratchFolder {
public:
    ScratchFolder() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "korvane-stitch-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& Scratch() {
    static ScratchFolder folder;
    return folder.Path();
}

void WriteFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<BinaryStream> stream = BinaryStream::Create(path);
    if (!stream) std::abort();
    stream->Write(std::string_view(reinterpret_cast<const char*>(data), size));
    if (stream->WriteError()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int count = 2 + (data[0] & 1);
    const std::uint8_t cuts[2] = {data[1], data[2]};
    const std::uint8_t* rest = data + 3;
    std::size_t remaining = size - 3;

    std::vector<std::shared_ptr<FolderItem>> sources;
    std::vector<std::uint64_t> lengths;
    for (int i = 0; i < count; ++i) {
        const std::size_t take = i + 1 == count ? remaining : remaining * cuts[i] / 255;
        const fs::path path = Scratch() / ("source" + std::to_string(i + 1) + ".mp3");
        WriteFile(path, rest, take);
        sources.push_back(std::make_shared<FolderItem>(path));
        lengths.push_back(take);
        rest += take;
        remaining -= take;
    }

    const fs::path output = Scratch() / "joined.mp3";
    StitchJoin join(output, {});
    if (join.Run(count, [&](int index) { return sources[static_cast<std::size_t>(index - 1)]; }) !=
        StitchJoin::Outcome::Finished)
        std::abort();

    std::uint64_t planned = 0;
    if (join.Ranges().size() != static_cast<std::size_t>(count)) std::abort();
    for (std::size_t i = 0; i < join.Ranges().size(); ++i) {
        const auto& range = join.Ranges()[i];
        if (range.start > range.end || range.end > lengths[i] || range.offset != planned) std::abort();
        planned += range.end - range.start;
    }
    std::error_code ec;
    if (planned != join.BytesWritten() || fs::file_size(output, ec) != planned || ec) std::abort();
    fs::remove(output, ec);
    return 0;
}
