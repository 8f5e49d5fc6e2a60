// Marker creation, renewal and dating over statx.
#include "shell/update_marker.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

#include "runtime/runtime_exception.h"

namespace UpdateMarker {

// Both start empty, so Now and CreationDate use the system clock and the file system until a test
// assigns them.
std::function<std::int64_t()> NowOverride;
std::function<std::int64_t(const std::filesystem::path&)> CreationDateOverride;

std::int64_t Now() {
    if (NowOverride) return NowOverride();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::int64_t CreationDate(const std::filesystem::path& file) {
    if (CreationDateOverride) return CreationDateOverride(file);
    struct statx info {};
    // Both the birth time and the modification time are requested; stx_mask then tells which of
    // them the kernel filled in.
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) {
        // A kernel without statx: the modification time stands for the creation date.
        struct stat plain {};
        // ENOSYS means the kernel has no statx, so stat's modification time is used. Any other
        // error throws with errno's text.
        if (errno == ENOSYS && ::stat(file.c_str(), &plain) == 0) return plain.st_mtim.tv_sec;
        throw NilObjectException("cannot read the creation date of " + file.string() + ": " + std::strerror(errno));
    }
    // The birth time is preferred. File systems without one leave STATX_BTIME clear, and then the
    // modification time is used, which for a marker never rewritten is its creation time.
    if (info.stx_mask & STATX_BTIME) return info.stx_btime.tv_sec;
    if (info.stx_mask & STATX_MTIME) return info.stx_mtime.tv_sec;
    throw NilObjectException("no time stamp for " + file.string());
}

void Create(const FolderItem& marker) {
    // "w" creates or truncates the file; "e" is glibc's close-on-exec flag.
    std::FILE* file = std::fopen(marker.Path().c_str(), "we");
    if (file == nullptr) throw NilObjectException("cannot create " + marker.Path().string() + ": " + std::strerror(errno));
    // The file is closed even after a failed write, and either failure throws.
    const bool written = std::fputs(kContent, file) >= 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) throw NilObjectException("cannot write " + marker.Path().string());
}

void Renew(const FolderItem& marker) {
    std::error_code ec;
    // Removing a missing file sets no error, so only a real failure throws here.
    std::filesystem::remove(marker.Path(), ec);
    if (ec) throw NilObjectException("cannot delete " + marker.Path().string() + ": " + ec.message());
    // Deleting and creating anew is what moves the birth time to now; rewriting the existing file
    // would keep the old birth time.
    Create(marker);
}

bool CheckDue(bool automatic, std::int64_t now, std::int64_t created) {
    if (!automatic) return true;
    // The distance is taken either way, so a creation date lying in the future also becomes due.
    // Example: now 1000 and created 87400 give a distance of 86400, which is due.
    const std::int64_t distance = now >= created ? now - created : created - now;
    return distance >= kCheckInterval;
}

}  // namespace UpdateMarker
