// AudioFileReader: duration through libavformat, bit rate from the file size.
#include "filelist/audio_file_reader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "filelist/audio_movie.h"
#include "runtime/exception_report_hook.h"
#include "runtime/folder_item.h"
#include "runtime/text_functions.h"

// Shared by every reader and filled once by the first constructor, ascending from 8 to 1600 kbit/s
// in steps of 8.
std::vector<std::int32_t> AudioFileReader::BitList;
std::function<std::int32_t(const std::filesystem::path&, double&)> AudioFileReader::OpenMovie;

namespace {

// Nearest whole number; NaN and values outside the Int32 range become numbers the bit-rate walk
// cannot reach, so they snap to 0.
std::int32_t NearestInt32(double value) {
    if (std::isnan(value)) return std::numeric_limits<std::int32_t>::min();
    const double rounded = std::round(value);
    // Clamping before the cast matters: converting a double outside the Int32 range to int is
    // undefined behaviour.
    if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

std::string DoubleText(double value) {
    char buffer[64];
    // to_chars writes no terminator, so the text is taken from the buffer up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

AudioFileReader::AudioFileReader() {
    try {
        // The check keeps a second reader from appending the 200 entries again.
        if (BitList.empty()) {
            BitList.reserve(200);
            // i = 1 gives 8, i = 16 gives 128, i = 200 gives 1600.
            for (std::int32_t i = 1; i <= 200; ++i) BitList.push_back(8 * i);
        }
    } catch (const std::exception& e) {
        ReportException(e, "AudioFileReader.Methods.Constructor");
    } catch (...) {
        ReportUnknownException("AudioFileReader.Methods.Constructor");
    }
}

std::int32_t AudioFileReader::Read(const FolderItem* f) {
    try {
        if (f == nullptr || !f->Exists()) return -1;
        double duration = 0.0;
        const std::int32_t code = OpenMovie ? OpenMovie(f->Path(), duration) : AudioMovie::Open(f->Path(), duration);
        if (code != 0) return code;

        std::error_code ec;
        // A size that cannot be read counts as 0 bits, so the rate becomes 0 and later snaps to 8.
        const std::uintmax_t size = std::filesystem::file_size(f->Path(), ec);
        const double bits = static_cast<double>(static_cast<std::int64_t>(ec ? 0 : size) * 8);
        // The whole file counts, tags included: 10,000,000 bytes over 625 s give 80,000,000 / 625
        // / 1000 = 128. A zero duration gives infinity or NaN, which NearestInt32 turns into
        // values that snap to 0.
        const double rate = bits / duration / 1000.0;

        LengthSecs = DoubleText(duration);
        Bitrate = Str(CalculateClosestBitRate(NearestInt32(rate)));
        Length = SecsToTime(ToInt32(duration));
        return 0;
    } catch (const std::exception& e) {
        ReportException(e, "AudioFileReader.Methods.Read");
    } catch (...) {
        ReportUnknownException("AudioFileReader.Methods.Read");
    }
    return 0;
}

// Walks up the ascending table and stops at the first entry farther from t than the one before;
// equal distances go on, so a tie goes to the higher entry. The start distance 2000 is the reach.
std::int32_t AudioFileReader::CalculateClosestBitRate(std::int32_t t) {
    try {
        // Int64 keeps t minus an entry from overflowing when t is the Int32 minimum.
        std::int64_t previous = 2000;
        std::size_t k = 0;
        for (; k < BitList.size(); ++k) {
            // t = 130: 128 is 2 away, 136 is 6, so the walk stops and returns 128. t = 132 ties at
            // 4, goes on to 144 (12 away) and returns 136.
            const std::int64_t d = std::llabs(static_cast<std::int64_t>(t) - BitList[k]);
            if (d > previous) break;
            previous = d;
        }
        // Only when the first entry, 8, is more than 2000 away, that is t > 2008 or t < -1992. Up
        // to 2008, the walk runs off the end and returns 1600.
        if (k == 0) return 0;
        return BitList.at(k - 1);
    } catch (const std::exception& e) {
        ReportException(e, "AudioFileReader.Methods.CalculateClosestBitRate");
    } catch (...) {
        ReportUnknownException("AudioFileReader.Methods.CalculateClosestBitRate");
    }
    return 0;
}

std::string AudioFileReader::SecsToTime(std::int32_t s) {
    try {
        const std::int32_t m = s / 60;
        const std::int32_t r = s - 60 * m;
        std::string seconds(r < 10 ? 1 : 0, '0');
        seconds += Str(r);
        // Whole minutes become h:mm by recursion: 3725 s gives m = 62 and r = 5, then "1:02" +
        // ":05".
        if (m > 59) return SecsToTime(m) + ":" + seconds;
        return Str(m) + ":" + seconds;
    } catch (const std::exception& e) {
        ReportException(e, "AudioFileReader.Methods.SecsToTime");
    } catch (...) {
        ReportUnknownException("AudioFileReader.Methods.SecsToTime");
    }
    return {};
}
