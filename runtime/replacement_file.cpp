// Hidden files beside a target, their locks, the removal of abandoned ones, and syncing the
// folder that holds them.
#include "runtime/replacement_file.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/same_file.h"
#include "runtime/text.h"

namespace {

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 8;

// Whether name (in folder, or a path when folder is AT_FDCWD) names fd's file; ENOENT when it
// names another.
bool NamesHeldFileAt(int folder, const char* name, int fd) {
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0) return false;
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!SameFile(held, named)) {
        errno = ENOENT;
        return false;
    }
    return true;
}

// Locks fd's file and checks that name (in folder, or a path when folder is AT_FDCWD) still
// names it: a remover may have taken the file between its opening and the lock. On a file system
// without flock the file stays unlocked unless mustLock (a remover, which then removes nothing).
bool LockNamed(int fd, int folder, const char* name, bool mustLock) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (mustLock || errno == EWOULDBLOCK)) return false;
    return NamesHeldFileAt(folder, name, fd);
}

int LockAt(int folder, const char* name, bool mustLock) {
    // Only a regular file is opened: opening a device may do something.
    struct stat opened {};
    if (::fstatat(folder, name, &opened, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (!S_ISREG(opened.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !LockNamed(fd, folder, name, mustLock)) {
        const int reason = errno;
        ::close(fd);
        errno = S_ISREG(opened.st_mode) ? reason : EINVAL;
        return -1;
    }
    return fd;
}

// What a replacement name keeps of its target's name, so that it stays within 255 bytes.
constexpr std::size_t kKeptNameLength = 64;

// The first 64 bytes of name, less a character that straddles byte 64 when name is valid UTF-8:
// file systems that store names as UTF-16 refuse a name that ends inside a character.
std::string_view KeptName(std::string_view name) {
    if (name.size() <= kKeptNameLength) return name;
    std::size_t length = kKeptNameLength;
    if (IsValidUTF8(name)) {
        while ((static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    }
    return name.substr(0, length);
}

bool AllSuffixLetters(std::string_view text) {
    return text.find_first_not_of(std::string_view(kLetters, sizeof kLetters - 1)) == std::string_view::npos;
}

// The part of its target's name that a replacement name keeps: name is "." + that part + marker
// + eight letters and digits. False when name is not of that form.
bool KeptTargetName(std::string_view name, std::string_view marker, std::string_view& kept) {
    if (name.size() < 1 + marker.size() + kSuffixLength || name[0] != '.') return false;
    const std::size_t markerAt = name.size() - kSuffixLength - marker.size();
    if (name.substr(markerAt, marker.size()) != marker || !AllSuffixLetters(name.substr(markerAt + marker.size()))) return false;
    kept = name.substr(1, markerAt - 1);
    return kept.size() <= kKeptNameLength;
}

}  // namespace

std::string ReplacementPrefix(const std::filesystem::path& target, std::string_view marker) {
    return "." + std::string(KeptName(target.filename().string())) + std::string(marker);
}

bool IsReplacementName(std::string_view name, const std::filesystem::path& target, std::string_view marker) {
    std::string_view kept;
    return KeptTargetName(name, marker, kept) && kept == KeptName(target.filename().string());
}

bool IsReplacementOfReplacementName(std::string_view name, const std::filesystem::path& target, std::string_view innerMarker,
                                    std::string_view outerMarker) {
    // The inner file's name is inner + eight letters and digits; name keeps what KeptName keeps
    // of it, which is as long whatever the letters are.
    std::string_view kept;
    if (!KeptTargetName(name, outerMarker, kept)) return false;
    const std::string inner = ReplacementPrefix(target, innerMarker);
    if (kept.size() != KeptName(inner + std::string(kSuffixLength, 'a')).size()) return false;
    const std::size_t common = std::min(kept.size(), inner.size());
    return kept.substr(0, common) == std::string_view(inner).substr(0, common) && AllSuffixLetters(kept.substr(common));
}

int CreateReplacementFile(const std::filesystem::path& target, std::string_view marker, mode_t mode,
                          std::filesystem::path& created) {
    const std::string base = ReplacementPrefix(target, marker);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
        const std::filesystem::path candidate = target.parent_path() / (base + suffix);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST) break;
            continue;
        }
        // Another run's removal may have taken the new file before it was locked: try another name.
        if (LockNamed(fd, AT_FDCWD, candidate.c_str(), false)) {
            created = candidate;
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

int LockReplacementFile(const std::filesystem::path& path) { return LockAt(AT_FDCWD, path.c_str(), false); }

bool NamesHeldFile(const std::filesystem::path& path, int fd) { return NamesHeldFileAt(AT_FDCWD, path.c_str(), fd); }

int RemoveAbandonedReplacementFiles(const std::filesystem::path& folder,
                                    const std::function<bool(std::string_view name)>& isOurs) {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) return 0;
    const int at = ::dirfd(listing);
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!isOurs(name)) continue;
        // Locked, and still under that name: no run holds it, and none can take it before it goes.
        const int fd = LockAt(at, entry->d_name, true);
        if (fd < 0) continue;
        if (::unlinkat(at, entry->d_name, 0) == 0) ++removed;
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
