// Durations of real files made at test time, checked against their MPEG frame counts or encoded length.
#include "filelist/audio_movie.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "filelist/audio_file_reader.h"
#include "runtime/folder_item.h"
#include "tests/support/test_support.h"

namespace {

using test::ShellQuote;

// Seconds of the Layer III frames in an MP3, counted from the frame headers; a leading
// Xing/Info frame carries no audio and is not counted.
double FrameSeconds(const std::string& bytes) {
    // Bit rates in kbit/s for MPEG-1 Layer III (kRates1) and for MPEG-2 and 2.5 (kRates2), indexed
    // by the header's 4-bit rate field; index 15 has no entry because the walk stops on it.
    static const int kRates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kSampleRates[] = {44100, 48000, 32000};
    std::size_t pos = 0;
    // An ID3v2 tag's size sits in bytes 6 to 9 with seven bits each and leaves out the 10-byte
    // header, so the first frame starts at 10 + that size.
    if (bytes.compare(0, 3, "ID3") == 0 && bytes.size() >= 10) {
        pos = 10 + ((bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 | (bytes[9] & 0x7F));
    }
    long frames = 0;
    int samplesPerFrame = 0;
    int sampleRate = 0;
    bool first = true;
    // Walks from frame to frame and stops at the first four bytes that are not a usable Layer III
    // header, such as a trailing tag or the end of the file.
    while (pos + 4 <= bytes.size()) {
        const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
        if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0 || ((b(1) >> 1) & 3) != 1) break;  // Layer III only
        const int version = (b(1) >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        const int rateIndex = b(2) >> 4;
        const int srIndex = (b(2) >> 2) & 3;
        // Version 1 is reserved, and rate indices 0 and 15 and sample-rate index 3 give no frame
        // length, so the walk ends there.
        if (version == 1 || rateIndex == 0 || rateIndex == 15 || srIndex == 3) break;
        const bool mpeg1 = version == 3;
        const int kbps = mpeg1 ? kRates1[rateIndex] : kRates2[rateIndex];
        // MPEG-2 halves the base sample rate and MPEG-2.5 quarters it: a 22050 Hz file has
        // sample-rate index 0 with version 2, giving 44100 / 2.
        sampleRate = kSampleRates[srIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
        samplesPerFrame = mpeg1 ? 1152 : 576;
        // For MPEG-1 at 128 kbit/s and 44100 Hz: 144 × 128 × 1000 / 44100 = 417 bytes, or 418 when
        // the padding bit is set.
        const std::size_t length = (mpeg1 ? 144 : 72) * kbps * 1000 / sampleRate + ((b(2) >> 1) & 1);
        const bool mono = (b(3) >> 6) == 3;
        // The Xing or Info tag follows the 4-byte header and the side information, whose size
        // depends on the version and on whether the channel mode is mono.
        const std::size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        const std::string tag = bytes.substr(pos + 4 + sideInfo, 4);
        if (!(first && (tag == "Xing" || tag == "Info"))) ++frames;
        first = false;
        pos += length;
    }
    // For example, 230 MPEG-1 frames at 44100 Hz give 230 × 1152 / 44100 ≈ 6.01 s. When no frame
    // is found the rate stays 0 and the result is 0 s.
    return sampleRate == 0 ? 0.0 : static_cast<double>(frames) * samplesPerFrame / sampleRate;
}

class AudioMovieFiles : public ::testing::Test {
protected:
    // A 16-bit WAV: seconds of a sine tone, then as much noise, so the bit rate varies when encoded VBR.
    std::filesystem::path Source(double seconds, int sampleRate, int channels) {
        const auto path = dir_ / ("src" + std::to_string(count_++) + ".wav");
        // Each half of the requested length comes from one source, and the two are joined by the
        // concat filter; -ac sets the channel count of the result.
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=" +
            std::to_string(sampleRate) + ":duration=" + std::to_string(seconds / 2) +
            " -f lavfi -i anoisesrc=color=pink:amplitude=0.3:sample_rate=" + std::to_string(sampleRate) +
            ":duration=" + std::to_string(seconds / 2) + " -filter_complex concat=n=2:v=0:a=1 -ac " +
            std::to_string(channels) + " " + ShellQuote(path.string());
        EXPECT_EQ(test::Run(command), 0);
        return path;
    }
    std::filesystem::path Lame(const std::filesystem::path& wav, const std::string& options) {
        const auto path = dir_ / ("out" + std::to_string(count_++) + ".mp3");
        EXPECT_EQ(test::Run("lame --quiet " + options + " " + ShellQuote(wav.string()) + " " + ShellQuote(path.string())), 0);
        return path;
    }

    test::TempDir dir_;
    int count_ = 0;
};

TEST_F(AudioMovieFiles, Mp3DurationMatchesItsFrames) {
    struct Case {
        const char* name;
        int sampleRate;
        int channels;
        const char* options;
    };
    // Lame's -t leaves out the leading Xing/Info frame, so each duration must also come out right
    // without it. The 22.05 kHz case reaches the MPEG-2 branch, with 576 samples per frame.
    const Case cases[] = {
        {"CBR 128 with Info frame", 44100, 2, "-b 128"},
        {"CBR 128 without Info frame", 44100, 2, "-b 128 -t"},
        {"VBR with Xing frame", 44100, 2, "-V 2"},
        {"VBR without Xing frame", 44100, 2, "-V 2 -t"},
        {"VBR without Xing frame, 22.05 kHz", 22050, 2, "-V 4 -t"},
        {"mono 64 kbit/s", 44100, 1, "-m m -b 64"},
    };
    for (const Case& c : cases) {
        const auto mp3 = Lame(Source(6.0, c.sampleRate, c.channels), c.options);
        const double expected = FrameSeconds(test::ReadFileBytes(mp3));
        // Guards against a walk that found few or no frames, which would leave the comparison
        // below with a near-empty expectation.
        ASSERT_GT(expected, 5.9) << c.name;
        double seconds = -1.0;
        EXPECT_EQ(AudioMovie::Open(mp3, seconds), 0) << c.name;
        // 0.05 s is about two MPEG-1 frames at 44100 Hz (1152 / 44100 ≈ 0.026 s each).
        EXPECT_NEAR(seconds, expected, 0.05) << c.name;
    }
}

TEST_F(AudioMovieFiles, Mp3WithTagsFromTheSharedHelper) {
    // ffmpeg's CBR output without a Xing header, then an ID3v2 tag in front.
    const auto mp3 = test::MakeMp3(dir_ / "tone.mp3", 3.0, 128);
    // A 5000-character title puts a tag of over 5000 bytes before the first frame. The frame walk
    // skips it by its size field, and Open must find the audio past it.
    ASSERT_EQ(test::Run(std::string(test::kPython) + " -c \"import mutagen.id3 as m; t=m.ID3(); t.add(m.TIT2(text=['x'*5000])); t.save(" +
                  ShellQuote(mp3.string()) + ")\""), 0);
    const double expected = FrameSeconds(test::ReadFileBytes(mp3));
    double seconds = -1.0;
    EXPECT_EQ(AudioMovie::Open(mp3, seconds), 0);
    EXPECT_NEAR(seconds, expected, 0.05);
}

TEST_F(AudioMovieFiles, AacInMp4MatchesTheEncodedLength) {
    // The expected length is the one asked of the encoder: 4 s, and 2.5 s, which is not whole.
    for (double length : {4.0, 2.5}) {
        const auto m4a = dir_ / ("a" + std::to_string(count_++) + ".m4a");
        ASSERT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" +
                      std::to_string(length) + " -c:a aac -b:a 128k " + ShellQuote(m4a.string())), 0);
        double seconds = -1.0;
        EXPECT_EQ(AudioMovie::Open(m4a, seconds), 0);
        EXPECT_NEAR(seconds, length, 0.05);
    }
}

TEST_F(AudioMovieFiles, ReaderOnARealFile) {
    const auto mp3 = Lame(Source(6.0, 44100, 2), "-b 128");
    AudioFileReader reader;
    const FolderItem file(mp3);
    ASSERT_EQ(reader.Read(&file), 0);
    // The rate text comes from the file's size over the measured duration and still lands on the
    // 128 entry. Length is whole seconds, while LengthSecs is compared with the frame count.
    EXPECT_EQ(reader.Bitrate, "128");
    EXPECT_EQ(reader.Length, "0:06");
    EXPECT_NEAR(std::stod(reader.LengthSecs), FrameSeconds(test::ReadFileBytes(mp3)), 0.05);
}

TEST_F(AudioMovieFiles, FilesWithoutAudio) {
    const auto text = dir_ / "notes.mp3";
    test::WriteFileBytes(text, "These are not the bytes of an audio file.\n");
    const auto empty = dir_ / "empty.mp3";
    test::WriteFileBytes(empty, "");
    const auto picture = dir_ / "red.png";
    ASSERT_EQ(test::Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=16x16 -frames:v 1 " +
                  ShellQuote(picture.string())), 0);
    const auto fifo = dir_ / "pipe.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    double seconds = -1.0;
    // Only the picture must give the specific kNoAudioStream code.
    EXPECT_EQ(AudioMovie::Open(picture, seconds), AudioMovie::kNoAudioStream);
    // Text, an empty file, a picture, a FIFO and the directory itself must each fail with a code
    // other than -1, which the reader keeps for its own failures. Read must hand that same code
    // back and leave Bitrate empty.
    for (const auto& path : {text, empty, picture, fifo, dir_.Path()}) {
        const std::int32_t code = AudioMovie::Open(path, seconds);
        EXPECT_NE(code, 0) << path;
        EXPECT_NE(code, -1) << path;
        AudioFileReader reader;
        const FolderItem file(path);
        EXPECT_EQ(reader.Read(&file), code) << path;
        EXPECT_EQ(reader.Bitrate, "");
    }
    // For a missing path only a nonzero code is required.
    EXPECT_EQ(AudioMovie::Open(dir_ / "missing.mp3", seconds) != 0, true);
}

}  // namespace
