// AudioFileReader: the bit-rate walk, the length text and Read's results, with the movie open replaced.
#include "filelist/audio_file_reader.h"

#include <gtest/gtest.h>

#include <climits>

#include "runtime/folder_item.h"
#include "tests/support/test_support.h"

// Gathers the reader's closest-rate walk, its seconds-to-text conversion and its shared rate table
// under one name, so the tests below call them through it.
struct AudioFileReaderTestAccess {
    static std::int32_t Closest(AudioFileReader& r, std::int32_t rate) { return r.CalculateClosestBitRate(rate); }
    static std::string Time(AudioFileReader& r, std::int32_t s) { return r.SecsToTime(s); }
    static const std::vector<std::int32_t>& Table() { return AudioFileReader::BitList; }
};

namespace {

using Access = AudioFileReaderTestAccess;

// Two readers are made before the table is read, so the size check also covers a shared table that
// each construction could fill again: it must hold exactly 8, 16, ..., 1600, the k-th entry being
// 8 × (k + 1).
TEST(AudioFileReader, BitRateTableHoldsEveryMultipleOfEight) {
    AudioFileReader first;
    AudioFileReader second;
    const auto& table = Access::Table();
    ASSERT_EQ(table.size(), 200u);
    for (std::size_t k = 0; k < table.size(); ++k) EXPECT_EQ(table[k], static_cast<int>(8 * (k + 1)));
}

TEST(AudioFileReader, ClosestBitRate) {
    struct Case {
        std::int32_t rate;
        std::int32_t expected;
    };
    // Midway values go up (132 → 136, not 128), and anything from 0 to 11 lands on 8. The last
    // entry, 1600, still takes rates up to 2008, while 2009 or more gives 0. Below zero, -1992
    // still gives 8 but -1993 gives 0, as do both ends of the int range.
    const Case cases[] = {
        {0, 8},       {11, 8},       {12, 16},     {118, 120},  {128, 128},        {131, 128},
        {132, 136},   {1600, 1600},  {1604, 1600}, {2008, 1600}, {2009, 0},        {-1992, 8},
        {-1993, 0},   {INT_MAX, 0},  {INT_MIN, 0},
    };
    AudioFileReader reader;
    for (const Case& c : cases) EXPECT_EQ(Access::Closest(reader, c.rate), c.expected) << c.rate;
}

TEST(AudioFileReader, SecsToTime) {
    struct Case {
        std::int32_t seconds;
        const char* expected;
    };
    // Minutes are unpadded until an hour is reached. Each further field counts sixty of the one
    // below, so 216000 s (sixty hours) turns into four fields.
    const Case cases[] = {
        {0, "0:00"},       {5, "0:05"},          {59, "0:59"},           {60, "1:00"},
        {245, "4:05"},     {3599, "59:59"},      {3600, "1:00:00"},      {3725, "1:02:05"},
        {215999, "59:59:59"}, {216000, "1:00:00:00"},
    };
    AudioFileReader reader;
    for (const Case& c : cases) EXPECT_EQ(Access::Time(reader, c.seconds), c.expected) << c.seconds;
}

// Read with a file of a given size whose "movie" lasts the given seconds.
class ReadWithDuration : public ::testing::Test {
protected:
    // Clears the replaced opener so a duration set here does not reach later tests.
    void TearDown() override { AudioFileReader::OpenMovie = nullptr; }

    // Only the size matters while the opener is replaced. The counter keeps each file's name new
    // within the case loop.
    FolderItem FileOfSize(std::size_t size) {
        const auto path = dir_ / ("f" + std::to_string(counter_++));
        test::WriteFileBytes(path, std::string(size, '\xAA'));
        return FolderItem(path);
    }
    void Duration(double seconds) {
        AudioFileReader::OpenMovie = [seconds](const std::filesystem::path&, double& out) {
            out = seconds;
            return 0;
        };
    }

    test::TempDir dir_;
    int counter_ = 0;
};

TEST_F(ReadWithDuration, Texts) {
    struct Case {
        std::size_t size;
        double seconds;
        const char* bitrate;
        const char* length;
        const char* lengthSecs;
    };
    // Bitrate is bytes × 8 / seconds / 1000, taken to the nearest table entry: 3920000 × 8 / 245 /
    // 1000 = 128, and 16000 bytes over 1.5 s give 85.3, closer to 88 than to 80. Length is cut to
    // whole seconds (1.5 → "0:01") while LengthSecs keeps the fraction.
    const Case cases[] = {
        {3920000, 245.0, "128", "4:05", "245"},
        {164500, 10.0, "136", "0:10", "10"},     // 131.6 kbit/s is taken as 132, midway: the higher entry
        {164250, 10.0, "128", "0:10", "10"},     // 131.4
        {251000, 1.0, "1600", "0:01", "1"},      // 2008 kbit/s
        {251125, 1.0, "0", "0:01", "1"},         // 2009 kbit/s
        {1000, 0.0, "0", "0:00", "0"},           // zero duration: an infinite rate
        {0, 0.0, "0", "0:00", "0"},              // 0 / 0
        {1000, 3600.0, "8", "1:00:00", "3600"},
        {1000, 216000.0, "8", "1:00:00:00", "216000"},
        {16000, 1.5, "88", "0:01", "1.5"},
    };
    // A new reader per case, so no text is carried over from the case before.
    for (const Case& c : cases) {
        Duration(c.seconds);
        AudioFileReader reader;
        const FolderItem file = FileOfSize(c.size);
        EXPECT_EQ(reader.Read(&file), 0);
        EXPECT_EQ(reader.Bitrate, c.bitrate) << c.size << " bytes, " << c.seconds << " s";
        EXPECT_EQ(reader.Length, c.length) << c.seconds;
        EXPECT_EQ(reader.LengthSecs, c.lengthSecs);
    }
}

TEST_F(ReadWithDuration, FailuresLeaveThePreviousTexts) {
    Duration(245.0);
    AudioFileReader reader;
    const FolderItem good = FileOfSize(3920000);
    ASSERT_EQ(reader.Read(&good), 0);

    // A missing file and a null item each give -1, while an error from the opener is passed back
    // unchanged. None of the three may touch the texts set by the good read.
    const FolderItem missing(dir_ / "gone.mp3");
    EXPECT_EQ(reader.Read(&missing), -1);
    EXPECT_EQ(reader.Read(nullptr), -1);
    AudioFileReader::OpenMovie = [](const std::filesystem::path&, double&) { return -1094995529; };
    const FolderItem refused = FileOfSize(10);
    EXPECT_EQ(reader.Read(&refused), -1094995529);

    EXPECT_EQ(reader.Bitrate, "128");
    EXPECT_EQ(reader.Length, "4:05");
    EXPECT_EQ(reader.LengthSecs, "245");
}

}  // namespace
