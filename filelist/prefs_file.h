// The main window's bounds file "Korvane Prefs" in the XDG config home.
//
// Layout, 8 bytes, no header: left, top, width, height, each a signed 16-bit integer in
// big-endian byte order (the byte order of the run time's binary streams).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace PrefsFile {

struct Bounds {
    std::optional<std::int16_t> left;
    std::optional<std::int16_t> top;
    std::optional<std::int16_t> width;
    std::optional<std::int16_t> height;
};

// $XDG_CONFIG_HOME/Korvane Prefs (~/.config when the variable is unset).
std::filesystem::path Location();

// The values the file holds, in order; a value the file does not hold in full stays empty
// (a 4-byte file gives left and top, a 5-byte file too). All empty when the file is missing
// or cannot be opened.
Bounds Read(const std::filesystem::path& path);

// Deletes the file and writes it anew with the four values; values outside the 16-bit range
// are clamped to it. Creates the config folder when missing. False when the file cannot be
// created or written (the old file is gone by then).
bool Write(const std::filesystem::path& path, int left, int top, int width, int height);

}  // namespace PrefsFile
