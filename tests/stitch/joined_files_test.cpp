// Joins of files that ffmpeg (libmp3lame) and lame write here, read back by independent readers:
// ffprobe's and mutagen's durations, ffprobe's packet count, ffmpeg's decoder, and a frame walk in
// Python (mp3_facts.py) for the counts, the seek table and the CRCs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <numeric>
#include <cstdio>

#include "stitch/stitch_join.h"
#include "tests/stitch/join_as_engine.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Library: ffmpeg with libmp3lame; Tool: the lame command line.
enum class Encoder { LibraryCbr, LibraryVbr, LibraryCbrNoHeader, LibraryMonoCbr, ToolCbr, ToolVbr };

struct SourceSpec {
    Encoder encoder;
    double seconds;
};

fs::path SourcePath(const test::TempDir& dir, std::size_t index) { return dir / ("s" + std::to_string(index) + ".mp3"); }

// Source number index, a tone of the given length: ffmpeg with ID3v2 and ID3v1 tags, lame with an ID3v2 tag.
fs::path MakeSource(const test::TempDir& dir, std::size_t index, const SourceSpec& spec, int frequency) {
    const std::string name = std::string("s").append(std::to_string(index));
    const fs::path out = SourcePath(dir, index);
    const fs::path wav = dir / (name + ".wav");
    std::ostringstream tone;
    tone << "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=" << frequency << ":duration=" << spec.seconds
         << (spec.encoder == Encoder::LibraryMonoCbr ? " -ac 1" : " -ac 2");
    const std::string ffmpeg = tone.str() + " -c:a libmp3lame -write_id3v1 1 -metadata title=" + name;
    const std::string lame = "lame --quiet --add-id3v2 --tt " + name;
    std::string command;
    switch (spec.encoder) {
        case Encoder::LibraryCbr:
        case Encoder::LibraryMonoCbr: command = ffmpeg + " -b:a 128k " + test::ShellQuote(out.string()); break;
        case Encoder::LibraryVbr: command = ffmpeg + " -q:a 4 " + test::ShellQuote(out.string()); break;
        case Encoder::LibraryCbrNoHeader: command = ffmpeg + " -b:a 128k -write_xing 0 " + test::ShellQuote(out.string()); break;
        case Encoder::ToolCbr:
        case Encoder::ToolVbr:
            command = tone.str() + " " + test::ShellQuote(wav.string()) + " && " + lame +
                      (spec.encoder == Encoder::ToolCbr ? " -b 128 " : " -V 4 ") + test::ShellQuote(wav.string()) + " " +
                      test::ShellQuote(out.string());
    }
    EXPECT_EQ(test::Run(command), 0) << command;
    return out;
}

double FfprobeDuration(const fs::path& path) {
    return std::stod(test::Output("ffprobe -v error -show_entries format=duration -of csv=p=0 " + test::ShellQuote(path.string())));
}

double MutagenLength(const fs::path& path) {
    return std::stod(test::Output(std::string(test::kPython) + " -c 'import sys, mutagen.mp3; print(mutagen.mp3.MP3(sys.argv[1]).info.length)' " +
                                  test::ShellQuote(path.string())));
}

long FfprobePackets(const fs::path& path) {
    return std::stol(test::Output("ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 " +
                                  test::ShellQuote(path.string())));
}

json Facts(const fs::path& path) {
    return json::parse(test::Output(std::string(test::kPython) + " " KORVANE_SOURCE_DIR "/tests/stitch/mp3_facts.py " +
                                    test::ShellQuote(path.string())));
}

std::string DecodeErrors(const fs::path& path) {
    return test::Output("ffmpeg -nostdin -v error -i " + test::ShellQuote(path.string()) + " -f null - 2>&1");
}

struct JoinCase {
    const char* name;
    std::vector<SourceSpec> sources;
};
void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

// Samples a reader that trims each source's encoder delay and end padding cuts from the sources but
// finds in the joined stream, where they lie at the seams: the delay of every source but the first
// and the padding of every one but the last. mutagen trims them when the extension's encoder name
// starts with "LAME" (and reads the frame count alone otherwise); ffprobe's format duration never does.
double SeamSeconds(const std::vector<json>& sources) {
    double samples = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].value("encoder", "").rfind("LAME", 0) != 0) continue;
        if (i > 0) samples += sources[i]["delay"].get<double>();
        if (i + 1 < sources.size()) samples += sources[i]["padding"].get<double>();
    }
    return samples / sources[0]["sample_rate"].get<double>();
}

class JoinedFiles : public testing::TestWithParam<JoinCase> {};

}  // namespace

// ffprobe and mutagen give the joined file the sum of the sources' durations (each as the same tool
// measures it) to within 0.1 s. What stays over is the seams' own audio: each later source's Info
// frame (1152 samples of silence, 26 ms at 44.1 kHz) and, for mutagen, the trimmed samples above.
TEST_P(JoinedFiles, HeaderTellsTheJoinedAudio) {
    const JoinCase& c = GetParam();
    test::TempDir dir;
    std::vector<std::string> sources;
    std::vector<json> sourceFacts;
    double ffprobeSum = 0;
    double mutagenSum = 0;
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
        const fs::path path = MakeSource(dir, i, c.sources[i], 330 + 110 * static_cast<int>(i));
        sources.push_back(test::ReadFileBytes(path));
        sourceFacts.push_back(Facts(path));
        ffprobeSum += FfprobeDuration(path);
        mutagenSum += MutagenLength(path);
    }
    // The engine's join is the reference join, its header patched.
    const test::Joined joined = test::JoinAndPatch(sources, 17);
    const fs::path out = dir / "joined.mp3";
    std::vector<std::shared_ptr<FolderItem>> items;
    for (std::size_t i = 0; i < c.sources.size(); ++i) items.push_back(std::make_shared<FolderItem>(SourcePath(dir, i)));
    StitchJoin join(out, {});
    ASSERT_EQ(join.Run(static_cast<int>(items.size()), [&](int index) { return items[static_cast<std::size_t>(index - 1)]; }),
              StitchJoin::Outcome::Finished);
    ASSERT_TRUE(test::ReadFileBytes(out) == joined.bytes);

    const double ffprobe = FfprobeDuration(out);
    const double mutagen = MutagenLength(out);
    const double seams = SeamSeconds(sourceFacts);
    std::printf("%s: ffprobe %.3f s, sources %.3f s; mutagen %.3f s, sources %.3f s + seams %.3f s\n", c.name, ffprobe,
                ffprobeSum, mutagen, mutagenSum, seams);
    EXPECT_NEAR(ffprobe, ffprobeSum, 0.1);
    EXPECT_NEAR(mutagen, mutagenSum + seams, 0.1);
    EXPECT_EQ(DecodeErrors(out), "");

    const json facts = Facts(out);
    if (c.sources[0].encoder == Encoder::LibraryCbrNoHeader) {
        EXPECT_FALSE(joined.patch);
        EXPECT_FALSE(facts.contains("kind"));
        return;
    }
    ASSERT_TRUE(joined.patch);
    EXPECT_EQ(joined.patch->offset, facts["first_frame"]);
    EXPECT_EQ(facts["frames"], facts["walked_frames"]);
    EXPECT_EQ(facts["frames"], FfprobePackets(out));
    EXPECT_EQ(facts["bytes"], facts["walked_bytes"]);
    EXPECT_EQ(facts["toc"], facts["walked_toc"]);
    EXPECT_EQ(facts["music_length"], facts["bytes"]);
    EXPECT_EQ(facts["music_crc"], facts["music_crc_computed"]);
    EXPECT_EQ(facts["tag_crc"], facts["tag_crc_computed"]);
    EXPECT_EQ(facts["delay"], sourceFacts.front()["delay"]);
    EXPECT_EQ(facts["padding"], sourceFacts.back()["padding"]);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, JoinedFiles,
    testing::Values(
        JoinCase{"CBR, Info headers (ffmpeg)", {{Encoder::LibraryCbr, 2.0}, {Encoder::LibraryCbr, 3.1}, {Encoder::LibraryCbr, 1.4}}},
        JoinCase{"VBR, Xing headers (ffmpeg)", {{Encoder::LibraryVbr, 2.5}, {Encoder::LibraryVbr, 1.2}, {Encoder::LibraryVbr, 3.3}}},
        JoinCase{"CBR and VBR (lame)", {{Encoder::ToolCbr, 1.7}, {Encoder::ToolVbr, 2.6}, {Encoder::ToolVbr, 2.2}}},
        JoinCase{"VBR then CBR", {{Encoder::ToolVbr, 2.4}, {Encoder::LibraryCbr, 1.9}, {Encoder::LibraryCbr, 2.8}}},
        JoinCase{"mono CBR (ffmpeg)", {{Encoder::LibraryMonoCbr, 2.2}, {Encoder::LibraryMonoCbr, 1.6}}},
        JoinCase{"first source without a header",
                 {{Encoder::LibraryCbrNoHeader, 2.1}, {Encoder::LibraryCbr, 1.5}, {Encoder::LibraryCbr, 2.3}}}),
    [](const testing::TestParamInfo<JoinCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A VBRI header, built byte by byte, before two plain 160 kbit/s files: ffprobe and mutagen take the
// duration from its frame count, and ffprobe passes over the header frame (its packets are the
// frames after it), so the count leaves the header frame out, as the Xing header's does.
TEST(JoinedFilesVbri, HeaderBuiltByteByByte) {
    test::TempDir dir;
    std::vector<std::string> sources;
    double ffprobeSum = 0;
    double mutagenSum = 0;
    for (int i = 0; i < 2; ++i) {
        const fs::path path = dir / (std::to_string(i) + ".mp3");
        ASSERT_EQ(test::Run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=" + std::to_string(400 + 200 * i) +
                            ":duration=" + (i == 0 ? "2.0" : "1.5") + " -ac 2 -c:a libmp3lame -b:a 160k -write_xing 0 " +
                            test::ShellQuote(path.string())),
                  0);
        sources.push_back(test::ReadFileBytes(path));
        ffprobeSum += FfprobeDuration(path);
        mutagenSum += MutagenLength(path);
    }
    sources[0] = test::VbriFrame(10, 1, 2, 1, std::string(20, '\0')) + test::CopiedPart(sources[0], false);
    const test::Joined joined = test::JoinAndPatch(sources, 6);
    ASSERT_TRUE(joined.patch);
    const fs::path out = dir / "joined.mp3";
    test::WriteFileBytes(out, joined.bytes);
    const json facts = Facts(out);
    EXPECT_EQ(facts["kind"], "VBRI");
    EXPECT_EQ(facts["frames"], facts["walked_frames"]);
    EXPECT_EQ(facts["frames"], FfprobePackets(out));
    EXPECT_EQ(facts["bytes"], facts["walked_bytes"]);
    const auto table = facts["vbri_table"].get<std::vector<int>>();
    EXPECT_EQ(std::accumulate(table.begin(), table.end(), 0) * facts["vbri_scale"].get<int>(), facts["bytes"]);
    EXPECT_NEAR(FfprobeDuration(out), ffprobeSum, 0.1);
    EXPECT_NEAR(MutagenLength(out), mutagenSum, 0.1);
    EXPECT_EQ(DecodeErrors(out), "");
}

// Past 8192 frames the frame positions are sampled: the seek table still matches the frame walk's
// to within one step of its 1/256.
TEST(JoinedFilesLong, SeekTableOfSampledPositions) {
    test::TempDir dir;
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < 2; ++i) {
        sources.push_back(test::ReadFileBytes(MakeSource(dir, i, {Encoder::LibraryVbr, 130.0}, 300 + 400 * static_cast<int>(i))));
    }
    const test::Joined joined = test::JoinAndPatch(sources, 4);
    const fs::path out = dir / "joined.mp3";
    test::WriteFileBytes(out, joined.bytes);
    const json facts = Facts(out);
    ASSERT_GT(facts["frames"].get<int>(), 8192);
    EXPECT_EQ(facts["frames"], facts["walked_frames"]);
    EXPECT_EQ(facts["bytes"], facts["walked_bytes"]);
    EXPECT_EQ(facts["music_crc"], facts["music_crc_computed"]);
    for (int i = 0; i < 100; ++i) EXPECT_NEAR(facts["toc"][i].get<int>(), facts["walked_toc"][i].get<int>(), 1) << i;
    EXPECT_NEAR(FfprobeDuration(out), 260.0 + 1152.0 / 44100, 0.1);
}

// The conventions, as the encoders here write them: a "join" of one source rewrites its header to the
// frame count (header frame left out), byte count (header frame in, tags out), music length, music
// CRC and padding the encoder itself wrote, and its tag CRC verifies. (ffmpeg's own tag CRC in a
// mono MPEG-1 file does not verify, lame's does: the rewrite gives the verifying one.)
TEST(EncoderConventions, OneSourceRewritesToWhatTheEncoderWrote) {
    const std::string tone = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=500:duration=2.3 ";
    const std::string encoders[] = {
        "-ac 2 -c:a libmp3lame -b:a 128k {out}",
        "-ac 2 -c:a libmp3lame -q:a 2 {out}",
        "-ac 1 -c:a libmp3lame -b:a 96k {out}",
        "-ac 2 -ar 22050 -c:a libmp3lame -q:a 5 {out}",
        "-ac 2 {wav} && lame --quiet -b 192 {wav} {out}",
        "-ac 1 {wav} && lame --quiet -V 3 --add-id3v2 --tt x {wav} {out}",
        "-ac 2 {wav} && lame --quiet -V 6 --resample 8 {wav} {out}",
        "-ac 2 {wav} && lame --quiet -p -V 4 {wav} {out}",  // CRC-protected frames
    };
    for (std::string command : encoders) {
        SCOPED_TRACE(command);
        test::TempDir dir;
        const fs::path out = dir / "one.mp3";
        for (const auto& [name, path] : {std::pair{"{out}", out}, std::pair{"{wav}", dir / "one.wav"}}) {
            for (std::size_t at; (at = command.find(name)) != std::string::npos;) command.replace(at, 5, test::ShellQuote(path.string()));
        }
        ASSERT_EQ(test::Run(tone + command), 0);
        const json written = Facts(out);
        const test::Joined joined = test::JoinAndPatch({test::ReadFileBytes(out)}, 3);
        test::WriteFileBytes(out, joined.bytes);
        const json rewritten = Facts(out);
        for (const char* key : {"frames", "bytes", "music_length", "music_crc", "delay", "padding"}) {
            EXPECT_EQ(rewritten[key], written[key]) << key;
        }
        EXPECT_EQ(written["frames"], written["walked_frames"]);
        EXPECT_EQ(written["bytes"], written["walked_bytes"]);
        EXPECT_EQ(written["music_crc"], written["music_crc_computed"]);
        EXPECT_EQ(rewritten["tag_crc"], rewritten["tag_crc_computed"]);
    }
}
