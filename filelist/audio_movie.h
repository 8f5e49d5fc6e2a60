// Opens an audio file through libavformat ("as a movie") and finds its exact duration.
#pragma once

#include <cstdint>
#include <filesystem>

namespace AudioMovie {

// The code for a file that libavformat opens but that holds no audio stream (libavformat's
// "stream not found" error).
extern const std::int32_t kNoAudioStream;

// 0 and the duration in seconds when the file opens and holds an audio stream; otherwise a
// non-zero code: a libavformat error (never -1, which callers keep for a missing file) or
// kNoAudioStream. Only regular files are opened, for reading, through the file protocol alone.
// Where the container states no duration or libavformat would only estimate it from the bit
// rate (an MP3 without a Xing header), the audio stream's packets are counted.
std::int32_t Open(const std::filesystem::path& path, double& seconds);

}  // namespace AudioMovie
