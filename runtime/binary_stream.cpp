// BinaryStream over a POSIX descriptor with a read buffer.
#include "runtime/binary_stream.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::function<void(std::uint64_t, std::uint64_t)> BinaryStream::ReadObserver;
std::function<ssize_t(int, const void*, std::size_t, off_t)> BinaryStream::WriteFunction;

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

std::unique_ptr<BinaryStream> BinaryStream::Open(const std::filesystem::path& path, bool writable) {
    const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<BinaryStream>(fd, writable);
}

std::unique_ptr<BinaryStream> BinaryStream::Create(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<BinaryStream>(fd, true);
}

BinaryStream::BinaryStream(int fd, bool writable) : fd_(fd), writable_(writable) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) length_ = static_cast<std::uint64_t>(st.st_size);
}

BinaryStream::~BinaryStream() { Close(); }

void BinaryStream::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
}

void BinaryStream::Fill(std::uint64_t position) {
    buffer_.resize(kBufferSize);
    bufferStart_ = position;
    std::size_t got = 0;
    while (got < kBufferSize && fd_ >= 0) {
        const ssize_t n = ::pread(fd_, buffer_.data() + got, kBufferSize - got, static_cast<off_t>(position + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    buffer_.resize(got);
}

std::string BinaryStream::Read(std::uint64_t count) {
    if (ReadObserver) ReadObserver(position_, count);
    if (fd_ < 0 || position_ >= length_) return {};
    const std::uint64_t available = std::min<std::uint64_t>(count, length_ - position_);
    std::string out;
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(available, 16 * 1024 * 1024)));
    std::uint64_t remaining = available;
    while (remaining > 0) {
        if (position_ < bufferStart_ || position_ >= bufferStart_ + buffer_.size()) {
            if (remaining >= kBufferSize) {
                // Large reads bypass the buffer.
                const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, 16 * 1024 * 1024));
                const std::size_t old = out.size();
                out.resize(old + chunk);
                const ssize_t n = ::pread(fd_, out.data() + old, chunk, static_cast<off_t>(position_));
                if (n < 0 && errno == EINTR) {
                    out.resize(old);
                    continue;
                }
                if (n <= 0) {
                    out.resize(old);
                    break;
                }
                out.resize(old + static_cast<std::size_t>(n));
                position_ += static_cast<std::uint64_t>(n);
                remaining -= static_cast<std::uint64_t>(n);
                continue;
            }
            Fill(position_);
            if (buffer_.empty()) break;
        }
        const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer_.size() - offset));
        out.append(buffer_, offset, take);
        position_ += take;
        remaining -= take;
    }
    return out;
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

void BinaryStream::Write(std::string_view bytes) {
    if (fd_ < 0 || !writable_) {
        writeError_ = true;
        return;
    }
    // Keep the read buffer consistent with what is written.
    buffer_.clear();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const off_t offset = static_cast<off_t>(position_ + done);
        const ssize_t n = WriteFunction ? WriteFunction(fd_, bytes.data() + done, bytes.size() - done, offset)
                                        : ::pwrite(fd_, bytes.data() + done, bytes.size() - done, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeError_ = true;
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
    buffer_.clear();
    if (fd_ < 0 || !writable_ || ::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        writeError_ = true;
        return false;
    }
    length_ = length;
    return true;
}

bool BinaryStream::Sync() {
    if (fd_ < 0 || ::fsync(fd_) != 0) {
        writeError_ = true;
        return false;
    }
    return true;
}
