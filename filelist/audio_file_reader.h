// AudioFileReader: one audio file's length and average bit rate for the main list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class FolderItem;

class AudioFileReader {
public:
    // Fills the shared bit-rate table on first use.
    AudioFileReader();
    virtual ~AudioFileReader() = default;

    // 0: measured, the three texts hold the file's values. -1: no file reference or no such file.
    // Otherwise the code of the failed open (AudioMovie::Open); the texts are left as they were.
    virtual std::int32_t Read(const FolderItem* f);

    // Snapped average bit rate in kbit/s ("128"); "0" beyond the table's reach.
    std::string Bitrate;
    // Whole seconds as m:ss, h:mm:ss from one hour on.
    std::string Length;
    // Seconds as the shortest decimal text that reads back as the same double.
    std::string LengthSecs;

    // Test seam: replaces AudioMovie::Open (0 and the duration, or an error code); empty restores it.
    static std::function<std::int32_t(const std::filesystem::path&, double& seconds)> OpenMovie;

private:
    friend struct AudioFileReaderTestAccess;

    std::int32_t CalculateClosestBitRate(std::int32_t rate);
    std::string SecsToTime(std::int32_t seconds);

    // Entry k is 8 * (k + 1) kbit/s, k = 0..199.
    static std::vector<std::int32_t> BitList;
};
