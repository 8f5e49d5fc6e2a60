// WriteTo on a 200 MB MP3: a rewrite and an in-place write against a plain copy plus fsync.
// Prints the time ratios and the process's peak memory at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "metadata/audio_metadata.h"
#include "tests/support/shell_quote.h"

namespace fs = std::filesystem;

namespace {

// Source size in decimal bytes, 200 MB.
constexpr std::uint64_t kFileSize = 200ull * 1000 * 1000;
// 1 MiB buffer for the plain copy.
constexpr std::size_t kChunk = 1 << 20;

fs::path g_folder;
// Record adds into it; each benchmark records once.
std::map<std::string, double> g_seconds;  // mean seconds per iteration, by benchmark

// A 200 MB MP3: ffmpeg's encoding of a tone, its frames repeated (no tags); made in chunks.
fs::path Source() {
    // Made once per run and reused by every benchmark.
    const fs::path path = g_folder / "source.mp3";
    if (fs::exists(path)) return path;
    const fs::path seed = g_folder / "seed.mp3";
    // The seed is written with no ID3v2, ID3v1 or Xing frame, so the source holds bare frames.
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=30 "
                            "-c:a libmp3lame -b:a 128k -id3v2_version 0 -write_id3v1 0 -write_xing 0 " +
                            test::ShellQuote(seed.string());
    std::string frames;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(seed, std::ios::binary);
        frames.assign(std::istreambuf_iterator<char>(in), {});
    }
    // When ffmpeg failed or its output does not start with 0xFF, a 417-byte filler (4 header
    // bytes, then 413 'a') is repeated instead.
    if (frames.size() < 4 || static_cast<unsigned char>(frames[0]) != 0xFF) {
        frames = std::string("\xFF\xFB\x90\x00", 4) + std::string(413, 'a');  // no ffmpeg: frame-sized filler
    }
    std::ofstream out(path, std::ios::binary);
    // The seed is appended whole until at least 200 MB are written, so the file can exceed that by
    // less than one seed.
    for (std::uint64_t written = 0; written < kFileSize; written += frames.size()) out << frames;
    return path;
}

// Copies in 1 MiB chunks, aborting on a short write; the fsync puts the flush to disk inside the
// timed copy.
void CopyWithSync(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string buffer(kChunk, '\0');
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::abort();
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
}

// Adds the mean seconds per iteration; each benchmark runs five iterations.
void Record(benchmark::State& state, const std::string& name, double seconds) {
    g_seconds[name] += seconds / static_cast<double>(state.iterations());
}

template <typename F>
double Timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Manual time: only the copy is timed, and removing it each round is not.
void BM_PlainCopyWithFsync(benchmark::State& state) {
    const fs::path source = Source();
    double total = 0;
    for (auto _ : state) {
        const double s = Timed([&] { CopyWithSync(source, g_folder / "copy.mp3"); });
        state.SetIterationTime(s);
        total += s;
        fs::remove(g_folder / "copy.mp3");
    }
    Record(state, "copy", total);
}

void BM_WriteToRewrite(benchmark::State& state) {
    const fs::path target = g_folder / "rewrite.mp3";
    fs::copy_file(Source(), target, fs::copy_options::overwrite_existing);
    double total = 0;
    int round = 0;
    for (auto _ : state) {
        // Each tag is larger than the last, so every write rewrites the file.
        AudioMetaData tag(1, 2, 4);
        // round is incremented before use, giving titles of 2000, 3000, ... 6000 bytes.
        tag.Title = Text(std::string(1000 + 1000 * ++round, 't'));
        FolderItem file(target);
        const double s = Timed([&] {
            // A failed write aborts the process rather than being timed.
            if (!tag.WriteTo(&file)) std::abort();
        });
        state.SetIterationTime(s);
        total += s;
    }
    Record(state, "rewrite", total);
    fs::remove(target);
}

void BM_WriteToInPlace(benchmark::State& state) {
    const fs::path target = g_folder / "inplace.mp3";
    fs::copy_file(Source(), target, fs::copy_options::overwrite_existing);
    {
        AudioMetaData tag(1, 2, 4);
        tag.Title = Text(std::string(8000, 't'));
        FolderItem file(target);
        if (!tag.WriteTo(&file)) std::abort();
    }
    double total = 0;
    for (auto _ : state) {
        AudioMetaData tag(1, 2, 4);
        tag.Title = Text("Short title");
        FolderItem file(target);
        const double s = Timed([&] {
            if (!tag.WriteTo(&file)) std::abort();
        });
        state.SetIterationTime(s);
        total += s;
    }
    Record(state, "inplace", total);
    fs::remove(target);
}

// Five iterations each, timed manually, reported in milliseconds.
BENCHMARK(BM_PlainCopyWithFsync)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteToRewrite)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteToInPlace)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/korvane-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    g_folder = folder;
    benchmark::Initialize(&argc, argv);
    // The source is made before any benchmark runs, so its creation falls outside every timing.
    Source();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives the MB printed below.
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // Nothing is printed unless the copy ran with a non-zero time; the count checks keep
    // operator[] from inserting zeros.
    if (g_seconds.count("copy") && g_seconds["copy"] > 0) {
        const double copy = g_seconds["copy"];
        if (g_seconds.count("rewrite")) std::printf("rewrite / copy:  %.3f (target <= 1.3)\n", g_seconds["rewrite"] / copy);
        if (g_seconds.count("inplace")) std::printf("in place / copy: %.5f (target <= 0.01)\n", g_seconds["inplace"] / copy);
    }
    std::printf("peak RSS: %.1f MB (target < 32 MB)\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    fs::remove_all(g_folder);
    return 0;
}
