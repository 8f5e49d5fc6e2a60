// BinaryStream over a POSIX descriptor with a read buffer.
#include "runtime/binary_stream.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::function<void(std::uint64_t, std::uint64_t)> BinaryStream::ReadObserver;
std::function<ssize_t(int, const void*, std::size_t, off_t)> BinaryStream::WriteFunction;
std::function<int(int, int, off_t, off_t)> BinaryStream::FallocateFunction;

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
// The first fill: enough for an ordinary tag, so that opening a file costs little.
constexpr std::size_t kFirstFillSize = 16 * 1024;
// Reads into strings go in steps of this size.
constexpr std::size_t kReadStep = 256 * 1024;
}

std::unique_ptr<BinaryStream> BinaryStream::Open(const std::filesystem::path& path, bool writable) {
    // Not blocking while opening: a FIFO without a writer would wait forever.
    const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Only regular files: folders, FIFOs and devices have no length to read to.
    int failure = 0;
    if (::fstat(fd, &st) != 0) failure = errno;
    else if (!S_ISREG(st.st_mode)) failure = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) failure = errno;
    if (failure != 0) {
        ::close(fd);
        errno = failure;
        return nullptr;
    }
    return std::unique_ptr<BinaryStream>(
        new BinaryStream(fd, writable, st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0));
}

std::unique_ptr<BinaryStream> BinaryStream::Create(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::unique_ptr<BinaryStream>(new BinaryStream(fd, true, 0));
}

BinaryStream::BinaryStream(int fd, bool writable) : fd_(fd), writable_(writable) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) length_ = static_cast<std::uint64_t>(st.st_size);
}

BinaryStream::BinaryStream(int fd, bool writable, std::uint64_t length) : fd_(fd), writable_(writable), length_(length) {}

BinaryStream::~BinaryStream() { Close(); }

void BinaryStream::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.reset();
    bufferSize_ = 0;
    fillSize_ = 0;
}

void BinaryStream::Fill(std::uint64_t position) {
    // The fills grow only while reading goes on where the last one ended; a jump (past a
    // picture, say) keeps the buffer small. A large buffer freed together with a large payload
    // makes the allocator hand memory back to the system, and fault it in again, on every read.
    const bool sequential = buffer_ && position == bufferStart_ + bufferSize_;
    const std::size_t size = !buffer_ ? kFirstFillSize : sequential ? std::min(2 * fillSize_, kBufferSize) : fillSize_;
    if (size != fillSize_) buffer_ = std::make_unique_for_overwrite<char[]>(size);
    fillSize_ = size;
    bufferStart_ = position;
    std::size_t got = 0;
    while (got < fillSize_ && fd_ >= 0) {
        const ssize_t n = ::pread(fd_, buffer_.get() + got, fillSize_ - got, static_cast<off_t>(position + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readErrorNumber_ = errno;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bufferSize_ = got;
}

std::uint64_t BinaryStream::Available(std::uint64_t count) const {
    return fd_ < 0 || position_ >= length_ ? 0 : std::min<std::uint64_t>(count, length_ - position_);
}

std::size_t BinaryStream::ReadInto(char* destination, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferSize_) {
            if (count - done >= kBufferSize) {
                // Large reads bypass the buffer.
                const ssize_t n = ::pread(fd_, destination + done, count - done, static_cast<off_t>(position_));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) readErrorNumber_ = errno;
                if (n <= 0) break;
                position_ += static_cast<std::uint64_t>(n);
                done += static_cast<std::size_t>(n);
                continue;
            }
            Fill(position_);
            if (bufferSize_ == 0) break;
        }
        const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
        const std::size_t take = std::min(count - done, bufferSize_ - offset);
        std::copy_n(buffer_.get() + offset, take, destination + done);
        position_ += take;
        done += take;
    }
    return done;
}

std::string BinaryStream::Read(std::uint64_t count) {
    if (ReadObserver) ReadObserver(position_, count);
    const std::uint64_t available = Available(count);
    std::string out;
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(available, 16 * 1024 * 1024)));
    // In steps: each is zero-filled and then read into while it is still in the cache.
    while (out.size() < available) {
        const std::size_t old = out.size();
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(available - old, kReadStep));
        out.resize(old + step);
        const std::size_t got = ReadInto(out.data() + old, step);
        out.resize(old + got);
        if (got < step) break;
    }
    return out;
}

Text BinaryStream::ReadShared(std::uint64_t count) {
    if (ReadObserver) ReadObserver(position_, count);
    const std::uint64_t available = Available(count);
    if (available == 0) return Text::Raw("");
    std::shared_ptr<char[]> bytes = std::make_shared_for_overwrite<char[]>(static_cast<std::size_t>(available));
    const std::size_t got = ReadInto(bytes.get(), static_cast<std::size_t>(available));
    return Text::RawShared(std::move(bytes), got);
}

std::string BinaryStream::ReadNumberBytes(std::size_t size) {
    std::string bytes = Read(size);
    if (bytes.size() != size) return {};
    return bytes;
}

std::uint64_t BinaryStream::Assemble(const std::string& bytes) const {
    std::uint64_t value = 0;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[LittleEndian ? n - 1 - i : i]);
        value = (value << 8) | b;
    }
    return value;
}

std::uint8_t BinaryStream::ReadByte() { return static_cast<std::uint8_t>(Assemble(ReadNumberBytes(1))); }
std::int16_t BinaryStream::ReadInt16() { return static_cast<std::int16_t>(Assemble(ReadNumberBytes(2))); }
std::int32_t BinaryStream::ReadInt32() { return static_cast<std::int32_t>(Assemble(ReadNumberBytes(4))); }
std::uint16_t BinaryStream::ReadUInt16() { return static_cast<std::uint16_t>(Assemble(ReadNumberBytes(2))); }
std::uint32_t BinaryStream::ReadUInt32() { return static_cast<std::uint32_t>(Assemble(ReadNumberBytes(4))); }
std::uint64_t BinaryStream::ReadUInt64() { return Assemble(ReadNumberBytes(8)); }

void BinaryStream::FailWrite(int errorNumber) {
    if (!writeError_) writeErrorNumber_ = errorNumber;
    writeError_ = true;
}

void BinaryStream::Write(std::string_view bytes) {
    if (fd_ < 0 || !writable_) {
        FailWrite(EBADF);
        return;
    }
    // Keep the read buffer consistent with what is written.
    bufferSize_ = 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const off_t offset = static_cast<off_t>(position_ + done);
        const ssize_t n = WriteFunction ? WriteFunction(fd_, bytes.data() + done, bytes.size() - done, offset)
                                        : ::pwrite(fd_, bytes.data() + done, bytes.size() - done, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that the system cuts short without a reason has run out of room.
            FailWrite(n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    position_ += done;
    length_ = std::max(length_, position_);
}

void BinaryStream::WriteNumber(std::uint64_t value, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<char>((value >> (8 * i)) & 0xFF);
        bytes[LittleEndian ? i : size - 1 - i] = b;
    }
    Write(bytes);
}

void BinaryStream::WriteByte(std::uint8_t value) { WriteNumber(value, 1); }
void BinaryStream::WriteUInt16(std::uint16_t value) { WriteNumber(value, 2); }
void BinaryStream::WriteUInt32(std::uint32_t value) { WriteNumber(value, 4); }

bool BinaryStream::SetLength(std::uint64_t length) {
    bufferSize_ = 0;
    if (fd_ < 0 || !writable_) {
        FailWrite(EBADF);
        return false;
    }
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        FailWrite(errno);
        return false;
    }
    length_ = length;
    return true;
}

bool BinaryStream::Sync() {
    if (fd_ < 0) {
        FailWrite(EBADF);
        return false;
    }
    if (::fsync(fd_) != 0) {
        FailWrite(errno);
        return false;
    }
    return true;
}

bool BinaryStream::Reserve(std::uint64_t length) {
    if (fd_ < 0 || !writable_) {
        errno = EBADF;
        return false;
    }
    if (length == 0) return true;
    const auto size = static_cast<off_t>(length);
    const int result = FallocateFunction ? FallocateFunction(fd_, FALLOC_FL_KEEP_SIZE, 0, size)
                                         : ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size);
    if (result == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
    // No fallocate on this file system: posix_fallocate writes zeros into holes and past the
    // end instead, which leaves the contents as they are but may lengthen the file.
    bufferSize_ = 0;
    if (const int failure = ::posix_fallocate(fd_, 0, size); failure != 0) {
        if (::ftruncate(fd_, static_cast<off_t>(length_)) != 0) FailWrite(errno);
        errno = failure;
        return false;
    }
    length_ = std::max(length_, length);
    return true;
}
