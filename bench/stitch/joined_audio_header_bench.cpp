// JoinedAudioHeader::Observe over 200 MB of frames as the engine feeds it: each 1 MiB piece copied
// into a buffer (as a read would leave it), then observed; against the copy alone and the CRC-16
// alone. Two streams: CBR 128 kbit/s and VBR (quality 2), both of pink noise at 48 kHz. The counter
// heap_kB is what the header holds on the heap after the 200 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "stitch/crc16.h"
#include "stitch/joined_audio_header.h"
#include "tests/support/shell_quote.h"

namespace {

constexpr std::size_t kSize = 200ull * 1000 * 1000;
constexpr std::size_t kPiece = 1 << 20;

// ffmpeg's encoding of 30 s of noise: its Info/Xing frame, then its audio frames repeated to 200 MB.
std::string MakeJoin(const std::string& quality) {
    char folder[] = "/tmp/korvane-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    const std::string seed = std::string(folder) + "/seed.mp3";
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i anoisesrc=color=pink:duration=30:amplitude=0.3 "
                                "-ac 2 -c:a libmp3lame " + quality + " -id3v2_version 0 " + test::ShellQuote(seed);
    if (std::system(command.c_str()) != 0) std::abort();
    std::ifstream in(seed, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    std::remove(seed.c_str());
    ::rmdir(folder);
    const std::size_t headerFrame = 384;  // 128 kbit/s at 48 kHz
    std::string out;
    out.reserve(kSize);
    out = file.substr(0, headerFrame);
    const std::string audio = file.substr(headerFrame);
    while (out.size() + audio.size() <= kSize) out += audio;
    return out;
}

const std::string& Join(std::int64_t kind) {
    static const std::string cbr = MakeJoin("-b:a 128k");
    static const std::string vbr = MakeJoin("-q:a 2");
    return kind == 0 ? cbr : vbr;
}

void Label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "CBR 128k" : "VBR q2"); }

void BM_Copy(benchmark::State& state) {
    const std::string& join = Join(state.range(0));
    std::string buffer(kPiece, '\0');
    for (auto _ : state) {
        for (std::size_t at = 0; at < join.size(); at += kPiece) {
            std::memcpy(buffer.data(), join.data() + at, std::min(kPiece, join.size() - at));
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * join.size()));
    Label(state);
}

void BM_CopyAndObserve(benchmark::State& state) {
    const std::string& join = Join(state.range(0));
    std::string buffer(kPiece, '\0');
    double heap = 0;
    for (auto _ : state) {
        const std::size_t before = ::mallinfo2().uordblks;
        JoinedAudioHeader header;
        header.BeginSource();
        for (std::size_t at = 0; at < join.size(); at += kPiece) {
            const std::size_t size = std::min(kPiece, join.size() - at);
            std::memcpy(buffer.data(), join.data() + at, size);
            header.Observe(std::string_view(buffer).substr(0, size));
        }
        heap = static_cast<double>(::mallinfo2().uordblks - before) / 1024;
        auto patch = header.Patch();
        if (!patch) std::abort();
        benchmark::DoNotOptimize(patch);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * join.size()));
    state.counters["heap_kB"] = heap;
    Label(state);
}

void BM_Crc16(benchmark::State& state) {
    const std::string& join = Join(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Crc16(join));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * join.size()));
    Label(state);
}

BENCHMARK(BM_Copy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CopyAndObserve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Crc16)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
