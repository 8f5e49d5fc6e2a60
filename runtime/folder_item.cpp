// FolderItem queries over POSIX calls.
#include "runtime/folder_item.h"

#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "runtime/runtime_exception.h"

// An empty function object means the POSIX calls below are used.
std::function<bool(const std::filesystem::path&, int)> FolderItem::AccessCheck;
std::function<bool(const std::filesystem::path&)> FolderItem::LockedCheck;

std::string FolderItem::AbsolutePath() const {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path_, ec);
    // When the path cannot be made absolute, it is returned unchanged and may still be relative.
    return (ec ? path_ : absolute).string();
}

bool FolderItem::Exists() const {
    std::error_code ec;
    // The error_code overloads make any failure read as false rather than throw.
    return std::filesystem::exists(path_, ec);
}

bool FolderItem::Directory() const {
    std::error_code ec;
    return std::filesystem::is_directory(path_, ec);
}

bool FolderItem::Locked() const {
    if (LockedCheck) return LockedCheck(path_);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. A file that cannot be opened
    // reads as not locked.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // When the file system does not support the flags query, the ioctl fails and the file reads as
    // not immutable.
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0;
    ::close(fd);
    return immutable;
}

bool FolderItem::IsReadable() const {
    if (AccessCheck) return AccessCheck(path_, R_OK);
    return ::access(path_.c_str(), R_OK) == 0;
}

bool FolderItem::IsWriteable() const {
    if (AccessCheck) return AccessCheck(path_, W_OK);
    return ::access(path_.c_str(), W_OK) == 0;
}

void FolderItem::AppendLineToTextFile(const std::string& text) const {
    // Mode "a" appends and creates the file, and "e" opens it close-on-exec.
    std::FILE* file = std::fopen(path_.c_str(), "ae");
    if (file == nullptr) throw NilObjectException("cannot open " + path_.string() + " for appending");
    std::fputs(text.c_str(), file);
    std::fputc('\n', file);
    std::fclose(file);
}
