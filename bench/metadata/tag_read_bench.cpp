// AudioMetaData.Read against TagLib (FileRef without audio properties), the same files in one run:
// a corpus of generated MP3, M4A and WMA files with ordinary tags, and single MP3s with a 1 KB tag
// and with a 100 KB and a 10 MB picture in v2.3 and v2.4 tags. Prints each time ratio, the peak
// memory of a fresh process that reads one single file once, and how much of a v2.4 tag one read
// asks the file for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include "metadata/audio_metadata.h"
#include "tests/support/shell_quote.h"

namespace fs = std::filesystem;

namespace {

// Corpus sizes, in the proportions of the real files the library was first measured on.
constexpr int kCorpusMp3 = 500;
constexpr int kCorpusM4a = 50;
constexpr int kCorpusWma = 50;

struct Case {
    std::string name;
    std::vector<fs::path> files;
    std::uint64_t pictureBytes = 0;  // single files: the picture's size (0: none)
};

fs::path g_folder;
std::vector<Case> g_cases;
std::map<std::string, double> g_seconds;  // mean seconds per iteration, by case and reader

// The reads being compared; each touches what it read, so that nothing is left unparsed.
std::size_t ReadWithLibrary(const fs::path& path) {
    const FolderItem file(path);
    AudioMetaData tag(nullptr, false);
    tag.Read(&file, false);
    return tag.Title.LenB() + tag.artwork.size();
}

std::size_t ReadWithTagLib(const fs::path& path) {
    const TagLib::FileRef file(path.c_str(), false);
    return file.isNull() || file.tag() == nullptr ? 0 : file.tag()->title().size() + 1;
}

template <typename Reader>
void TimeReads(benchmark::State& state, const Case& c, const std::string& key, Reader read) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t touched = 0;
        for (const auto& path : c.files) touched += read(path);
        benchmark::DoNotOptimize(touched);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_seconds[c.name + "/" + key] = total / static_cast<double>(state.iterations());
}

// The process's peak resident memory in KiB (VmHWM), 0 when unknown.
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Peak memory of a fresh process of this program that reads path once with reader (or not at all).
double PeakMiBOfOneRead(const std::string& reader, const fs::path& path) {
    const std::string command = test::ShellQuote(fs::read_symlink("/proc/self/exe").string()) + " --peak " + reader + " " +
                                test::ShellQuote(path.string());
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    long kib = 0;
    if (std::fscanf(pipe, "%ld", &kib) != 1) kib = 0;
    ::pclose(pipe);
    return static_cast<double>(kib) / 1024.0;
}

// Bytes that one read of path asks the file for (ReadObserver sees every request).
std::uint64_t BytesAskedFor(const fs::path& path) {
    std::uint64_t asked = 0;
    BinaryStream::ReadObserver = [&asked](std::uint64_t, std::uint64_t count) { asked += count; };
    ReadWithLibrary(path);
    BinaryStream::ReadObserver = nullptr;
    return asked;
}

std::uint64_t ID3v2TagSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[10] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    return 10 + ((std::uint64_t{header[6]} << 21) | (header[7] << 14) | (header[8] << 7) | header[9]);
}

bool MakeFiles() {
    const std::string command = "/usr/bin/python3 " + test::ShellQuote(KORVANE_READ_CORPUS_SCRIPT) + " " + test::ShellQuote(g_folder.string()) +
                                " " + std::to_string(kCorpusMp3) + " " + std::to_string(kCorpusM4a) + " " +
                                std::to_string(kCorpusWma);
    if (std::system(command.c_str()) != 0) return false;
    std::map<std::string, std::vector<fs::path>> corpus;
    for (const auto& entry : fs::directory_iterator(g_folder / "corpus")) {
        corpus[entry.path().extension().string().substr(1)].push_back(entry.path());
    }
    for (const char* kind : {"mp3", "m4a", "wma"}) {
        auto& files = corpus[kind];
        std::sort(files.begin(), files.end());
        g_cases.push_back({std::string("corpus ") + kind, files, 0});
    }
    const fs::path single = g_folder / "single";
    g_cases.push_back({"1 KB tag", {single / "tag-1k.mp3"}, 0});
    g_cases.push_back({"100 KB picture, v2.3", {single / "picture-100k-v2.3.mp3"}, 100 * 1024});
    g_cases.push_back({"100 KB picture, v2.4", {single / "picture-100k-v2.4.mp3"}, 100 * 1024});
    g_cases.push_back({"10 MB picture, v2.3", {single / "picture-10m-v2.3.mp3"}, 10 * 1024 * 1024});
    g_cases.push_back({"10 MB picture, v2.4", {single / "picture-10m-v2.4.mp3"}, 10 * 1024 * 1024});
    return true;
}

std::string Duration(double seconds) {
    char text[32];
    if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    }
    return text;
}

void PrintSummary() {
    std::printf("\n%-22s %12s %12s %7s  (target: ratio <= 1.00)\n", "case", "AudioMetaData", "TagLib", "ratio");
    for (const auto& c : g_cases) {
        const double ours = g_seconds[c.name + "/AudioMetaData"];
        const double theirs = g_seconds[c.name + "/TagLib"];
        if (ours <= 0 || theirs <= 0) continue;
        std::string name = c.name;
        if (c.files.size() > 1) name += " (" + std::to_string(c.files.size()) + ")";
        std::printf("%-22s %12s %12s %6.2fx\n", name.c_str(), Duration(ours).c_str(), Duration(theirs).c_str(), ours / theirs);
    }

    const fs::path any = g_cases.back().files.front();
    std::printf("\npeak memory of one read in a fresh process (nothing read: %.1f MiB)\n", PeakMiBOfOneRead("none", any));
    std::printf("%-22s %12s %12s  %s\n", "case", "AudioMetaData", "TagLib", "target");
    for (const auto& c : g_cases) {
        if (c.files.size() != 1) continue;
        const double ours = PeakMiBOfOneRead("library", c.files.front());
        const double theirs = PeakMiBOfOneRead("taglib", c.files.front());
        const double mib = static_cast<double>(c.pictureBytes) / (1024.0 * 1024.0);
        std::printf("%-22s %8.1f MiB %8.1f MiB", c.name.c_str(), ours, theirs);
        if (c.pictureBytes >= 1024 * 1024) std::printf("  <= %.1f MiB (2x picture + 5 MiB)", 2 * mib + 5);
        std::printf("\n");
    }

    const fs::path v24 = g_cases.back().files.front();
    std::printf("\nbytes one read asks for / v2.4 tag size (10 MB picture): %.2f (target 1: the tag read once)\n",
                static_cast<double>(BytesAskedFor(v24)) / static_cast<double>(ID3v2TagSize(v24)));
}

// --peak READER FILE: read once (READER library, taglib or none) and print the peak in KiB.
int PeakMode(const std::string& reader, const fs::path& path) {
    std::size_t touched = 0;
    if (reader == "library") touched = ReadWithLibrary(path);
    if (reader == "taglib") touched = ReadWithTagLib(path);
    benchmark::DoNotOptimize(touched);
    std::printf("%ld\n", PeakKiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak") return PeakMode(argv[2], argv[3]);

    char folder[] = "/tmp/korvane-read-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    g_folder = folder;
    if (!MakeFiles()) {
        std::fprintf(stderr, "could not make the files (needs ffmpeg and python3-mutagen)\n");
        fs::remove_all(g_folder);
        return 1;
    }
    for (const auto& c : g_cases) {
        benchmark::RegisterBenchmark((c.name + "/AudioMetaData").c_str(), [&c](benchmark::State& state) {
            TimeReads(state, c, "AudioMetaData", ReadWithLibrary);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((c.name + "/TagLib").c_str(), [&c](benchmark::State& state) {
            TimeReads(state, c, "TagLib", ReadWithTagLib);
        })->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    fs::remove_all(g_folder);
    return 0;
}
