// The join of 20 MP3s of 10 MB each against `cat` of the same files into one file and a sync of
// it, in the same run; and the join's peak memory, measured in a child process of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runtime/binary_stream.h"
#include "stitch/stitch_join.h"
#include "tests/support/byte_builders.h"
#include "tests/support/shell_quote.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 20;
fs::path g_folder;
std::map<std::string, double> g_seconds;

// Twenty 10 MB MP3s: one encoding of about 655 s at 128 kbit/s, each copy with its own ID3v2
// tag in front and an ID3v1 record at the end.
const std::vector<fs::path>& Sources() {
    static const std::vector<fs::path> sources = [] {
        const fs::path audio = g_folder / "audio.mp3";
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=655 "
                                    "-c:a libmp3lame -b:a 128k -id3v2_version 0 -write_id3v1 0 " + test::ShellQuote(audio.string());
        if (std::system(command.c_str()) != 0) std::abort();
        const std::string bytes = [&] {
            auto stream = BinaryStream::Open(audio, false);
            return stream->Read(stream->Length());
        }();
        std::vector<fs::path> paths;
        for (int i = 1; i <= kFiles; ++i) {
            const std::string title = "Track " + std::to_string(i);
            std::string frames = test::Frame23("TIT2", '\0' + title);
            frames.resize(2048, '\0');  // and padding
            const fs::path path = g_folder / (std::to_string(i) + ".mp3");
            auto stream = BinaryStream::Create(path);
            stream->Write(test::Tag(3, 0, frames));
            stream->Write(bytes);
            stream->Write(test::ID3v1Record(title));
            if (stream->WriteError()) std::abort();
            paths.push_back(path);
        }
        fs::remove(audio);
        return paths;
    }();
    return sources;
}

template <typename F>
double Timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

StitchJoin::Outcome Join(const fs::path& output) {
    std::vector<std::shared_ptr<FolderItem>> items;
    for (const fs::path& path : Sources()) items.push_back(std::make_shared<FolderItem>(path));
    StitchJoin join(output, {});
    return join.Run(kFiles, [&](int index) { return items[static_cast<std::size_t>(index - 1)]; });
}

void BM_CatAndSync(benchmark::State& state) {
    std::string command = "cat";
    for (const fs::path& path : Sources()) command += " " + test::ShellQuote(path.string());
    const fs::path output = g_folder / "cat.mp3";
    command += " > " + test::ShellQuote(output.string()) + " && sync " + test::ShellQuote(output.string());
    for (auto _ : state) {
        const double s = Timed([&] {
            if (std::system(command.c_str()) != 0) std::abort();
        });
        state.SetIterationTime(s);
        g_seconds["cat"] += s;
        fs::remove(output);
    }
}

void BM_StitchJoin(benchmark::State& state) {
    const fs::path output = g_folder / "joined.mp3";
    for (auto _ : state) {
        const double s = Timed([&] {
            if (Join(output) != StitchJoin::Outcome::Finished) std::abort();
        });
        state.SetIterationTime(s);
        g_seconds["join"] += s;
        fs::remove(output);
    }
}

// Interleaved, so a slow phase of the disk weighs on both alike.
BENCHMARK(BM_CatAndSync)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StitchJoin)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatAndSync)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StitchJoin)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The join's peak resident memory in a child process that does nothing else.
double JoinPeakMegabytes() {
    const pid_t child = ::fork();
    if (child == 0) _exit(Join(g_folder / "peak.mp3") == StitchJoin::Outcome::Finished ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    fs::remove(g_folder / "peak.mp3");
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    char folder[] = "/var/tmp/korvane-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    g_folder = folder;
    benchmark::Initialize(&argc, argv);
    Sources();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_seconds["cat"] > 0) std::printf("join / (cat + sync): %.3f (target <= 1.1)\n", g_seconds["join"] / g_seconds["cat"]);
    std::printf("join peak RSS: %.1f MB (target < 16 MB)\n", JoinPeakMegabytes());
    fs::remove_all(g_folder);
    return 0;
}
