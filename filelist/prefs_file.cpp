// Reading and writing the bounds file "Korvane Prefs".
#include "filelist/prefs_file.h"

#include <algorithm>
#include <system_error>

#include "runtime/binary_stream.h"
#include "runtime/special_folders.h"

namespace PrefsFile {

namespace {

// Clamping before narrowing turns 40000 into 32767 rather than wrapping it to a negative value.
std::int16_t Clamp16(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

std::filesystem::path Location() { return SpecialFolder::ConfigHome() / "Korvane Prefs"; }

Bounds Read(const std::filesystem::path& path) {
    Bounds bounds;
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path give all-empty bounds instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return bounds;
    auto stream = BinaryStream::Open(path, false);
    if (!stream) return bounds;
    stream->LittleEndian = false;
    for (auto* value : {&bounds.left, &bounds.top, &bounds.width, &bounds.height}) {
        // Checked before each value: a 5-byte file has 1 byte left after top, so width and height
        // stay empty.
        if (stream->Length() - stream->Position() < 2) break;
        *value = stream->ReadInt16();
    }
    stream->Close();
    return bounds;
}

bool Write(const std::filesystem::path& path, int left, int top, int width, int height) {
    std::error_code ec;
    // Errors from removing the file and creating the folder are ignored; a failure shows up when
    // Create returns nothing.
    if (std::filesystem::exists(path, ec)) std::filesystem::remove(path, ec);
    std::filesystem::create_directories(path.parent_path(), ec);
    auto stream = BinaryStream::Create(path);
    if (!stream) return false;
    stream->LittleEndian = false;
    for (int value : {left, top, width, height}) stream->WriteInt16(Clamp16(value));
    // Read before Close, so the result covers every write.
    const bool ok = !stream->WriteError();
    stream->Close();
    return ok;
}

}  // namespace PrefsFile
