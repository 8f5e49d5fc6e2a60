// Measuring 500 MP3s with one AudioFileReader, as the list refill does, against ffprobe per file.
//
// Usage: refill_measure_bench [--files-dir DIR] [benchmark options]. The files are made once with
// ffmpeg and lame (about 170 MB for 500 files of 30 s) in DIR or a fresh temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "filelist/audio_file_reader.h"
#include "runtime/folder_item.h"
#include "runtime/text_functions.h"

// Passed to posix_spawnp so that ffprobe runs with this process's environment, PATH included.
extern char** environ;

namespace {

// Tracks per kind; PrintRatios also divides each iteration's milliseconds by it.
constexpr int kFiles = 500;
namespace fs = std::filesystem;

// kind "xing": files as encoders write them by default (CBR and VBR, with a Xing/Info frame);
// kind "noxing": VBR without a Xing frame, where the reader counts the packets.
std::map<std::string, std::vector<fs::path>> g_files;

// The exit status is returned, but MakeFiles does not check it.
int Shell(const std::string& command) { return std::system(command.c_str()); }

std::vector<fs::path> MakeFiles(const fs::path& dir, const std::string& kind) {
    fs::create_directories(dir / kind);
    // One lame option set per master, five in each kind; in the noxing set, -t tells lame not to
    // write the Xing/Info frame.
    const std::vector<std::string> options = kind == "xing"
        ? std::vector<std::string>{"-b 128", "-V 2", "-b 192", "-V 5", "-b 128 --resample 48"}
        : std::vector<std::string>{"-V 2 -t", "-V 5 -t", "-V 0 -t", "-V 4 -t", "-V 7 -t"};
    std::vector<fs::path> masters;
    // Each WAV is 15 s of sine followed by 15 s of pink noise, 30 s in all, with the tone at 220
    // Hz times i+1 (220, 440, ... 1100 Hz); both kinds share the WAVs.
    for (std::size_t i = 0; i < options.size(); ++i) {
        const fs::path wav = dir / ("src" + std::to_string(i) + ".wav");
        if (!fs::exists(wav)) {
            Shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=" + std::to_string(220 * (i + 1)) +
                  ":duration=15 -f lavfi -i anoisesrc=color=pink:amplitude=0.2:duration=15 -filter_complex "
                  "concat=n=2:v=0:a=1 -ac 2 -ar 44100 '" + wav.string() + "'");
        }
        // Files that already exist are kept, so a --files-dir from an earlier run is reused rather
        // than encoded again.
        const fs::path mp3 = dir / kind / ("master" + std::to_string(i) + ".mp3");
        if (!fs::exists(mp3)) Shell("lame --quiet " + options[i] + " '" + wav.string() + "' '" + mp3.string() + "'");
        masters.push_back(mp3);
    }
    std::vector<fs::path> files;
    // Tracks cycle through the masters: track n copies master n % 5, so track 7 is master 2 and
    // each master backs 100 of the 500 files; names contain a space.
    for (int n = 0; n < kFiles; ++n) {
        const fs::path file = dir / kind / ("track " + std::to_string(n) + ".mp3");
        if (!fs::exists(file)) fs::copy_file(masters[n % masters.size()], file);
        files.push_back(file);
    }
    return files;
}

// A new reader per iteration stands for one refill; measured is reset each round, so the check
// after the loop sees only the last iteration.
void Refill(benchmark::State& state, const std::string& kind) {
    const auto& files = g_files[kind];
    std::size_t measured = 0;
    for (auto _ : state) {
        AudioFileReader reader;  // one reader per refill
        measured = 0;
        for (const auto& path : files) {
            const FolderItem file(path);
            // A file is skipped, and not counted, when it is missing, Read returns non-zero, its
            // length is negative or its bitrate is blank.
            if (!file.Exists()) continue;
            if (reader.Read(&file) != 0) continue;
            if (CDbl(reader.Length) < 0 || Trim(reader.Bitrate).empty()) continue;
            benchmark::DoNotOptimize(reader.LengthSecs);
            ++measured;
        }
    }
    // A single skipped file marks the whole benchmark as an error instead of reporting a time over
    // fewer files.
    if (measured != files.size()) state.SkipWithError("a file was not measured");
    // Iteration-invariant rate with kInvert turns 500 files per iteration into seconds per file.
    state.counters["per_file"] = benchmark::Counter(
        static_cast<double>(files.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Ffprobe(benchmark::State& state, const std::string& kind) {
    const auto& files = g_files[kind];
    // Descriptor 1 of each ffprobe is opened on /dev/null, so its printed durations are discarded;
    // stderr is not redirected.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        for (const auto& path : files) {
            std::string p = path.string();
            // argv points into p's buffer, so p must live until the spawn; the casts are there
            // only because argv takes char*.
            char* argv[] = {const_cast<char*>("ffprobe"), const_cast<char*>("-v"), const_cast<char*>("error"),
                            const_cast<char*>("-show_entries"), const_cast<char*>("format=duration"),
                            const_cast<char*>("-of"), const_cast<char*>("csv=p=0"), p.data(), nullptr};
            pid_t pid = 0;
            if (posix_spawnp(&pid, "ffprobe", &actions, nullptr, argv, environ) != 0) {
                state.SkipWithError("ffprobe could not start");
                break;
            }
            int status = 0;
            // Each process is waited for before the next starts, so process start-up is timed once
            // per file.
            waitpid(pid, &status, 0);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["per_file"] = benchmark::Counter(
        static_cast<double>(files.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Keeps each run's real time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // OO_None turns off colour and tabular output.
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Only iteration runs are kept, not aggregates, keyed by the registered name such as
            // Refill/xing; both benchmarks use kMillisecond, so the adjusted time is in
            // milliseconds.
            if (run.run_type == Run::RT_Iteration) milliseconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        for (const char* kind : {"xing", "noxing"}) {
            const auto refill = milliseconds_.find(std::string("Refill/") + kind);
            const auto probe = milliseconds_.find(std::string("Ffprobe/") + kind);
            if (refill == milliseconds_.end() || probe == milliseconds_.end()) continue;
            // The ratio is ffprobe over refill time: 20.0x means ffprobe took twenty times as
            // long.
            std::printf("%-7s refill %.3f ms/file, ffprobe %.3f ms/file, ratio %.1fx\n", kind,
                        refill->second / kFiles, probe->second / kFiles, probe->second / refill->second);
        }
    }

private:
    std::map<std::string, double> milliseconds_;  // milliseconds per iteration, by benchmark
};

}  // namespace

int main(int argc, char** argv) {
    fs::path dir;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // --files-dir and its value are kept out of the arguments handed to benchmark::Initialize.
        if (std::string(argv[i]) == "--files-dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    // Only a folder made here is removed at the end; a given --files-dir keeps its files.
    const bool temporary = dir.empty();
    if (temporary) {
        char pattern[] = "/tmp/korvane-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return 1;
        dir = pattern;
    }
    // All files exist before any benchmark is registered or run.
    for (const char* kind : {"xing", "noxing"}) g_files[kind] = MakeFiles(dir, kind);

    for (const char* kind : {"xing", "noxing"}) {
        benchmark::RegisterBenchmark((std::string("Refill/") + kind).c_str(), Refill, std::string(kind))
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        benchmark::RegisterBenchmark((std::string("Ffprobe/") + kind).c_str(), Ffprobe, std::string(kind))
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after every run, from the times the reporter kept.
    reporter.PrintRatios();
    benchmark::Shutdown();
    if (temporary) fs::remove_all(dir);
    return 0;
}
