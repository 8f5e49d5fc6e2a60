// A buffered binary stream over a file: 64-bit positions, either byte order, short reads at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "runtime/text.h"

class BinaryStream {
public:
    // Opens an existing regular file; nullptr when it cannot be opened or is no regular file,
    // with errno telling why (EISDIR for a folder, EINVAL for another kind of file).
    static std::unique_ptr<BinaryStream> Open(const std::filesystem::path& path, bool writable);
    // Creates the file, or empties an existing one; nullptr on failure, with errno telling why.
    static std::unique_ptr<BinaryStream> Create(const std::filesystem::path& path);
    // Takes over an open descriptor.
    BinaryStream(int fd, bool writable);
    ~BinaryStream();
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    std::uint64_t Position() const { return position_; }
    void SetPosition(std::uint64_t position) { position_ = position; }
    std::uint64_t Length() const { return length_; }
    // Truncates or extends the file; false on failure (also sets WriteError).
    bool SetLength(std::uint64_t length);
    bool EndOfFile() const { return position_ >= length_; }

    // False: multi-byte numbers are big-endian.
    bool LittleEndian = false;

    // At most count bytes from the position, never past the end; advances by what was read.
    std::string Read(std::uint64_t count);
    Text Read(std::uint64_t count, TextEncoding encoding) { return Text::Encoded(Read(count), encoding); }
    // As Read, as raw bytes in a buffer that the file's bytes are read straight into and that
    // copies and parts of the text share (Text::RawShared): for payloads of any size.
    Text ReadShared(std::uint64_t count);
    // Numbers follow LittleEndian; a number that does not fit before the end reads 0.
    std::uint8_t ReadByte();
    std::int16_t ReadInt16();
    std::int32_t ReadInt32();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    std::uint64_t ReadUInt64();
    std::int16_t ReadShort() { return ReadInt16(); }
    std::int32_t ReadLong() { return ReadInt32(); }

    // Writes at the position and advances. A failed or short write sets WriteError, which stays set.
    void Write(std::string_view bytes);
    void WriteByte(std::uint8_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteInt16(std::int16_t value) { WriteUInt16(static_cast<std::uint16_t>(value)); }
    void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    bool WriteError() const { return writeError_; }
    // The system's errno of the failure that set WriteError (ENOSPC for a write the system cut
    // short without one, EBADF on a closed or read-only stream); 0 while WriteError is clear.
    int WriteErrorNumber() const { return writeErrorNumber_; }
    // The system's errno of the latest read that failed; 0 when reads only ended at the end.
    int ReadErrorNumber() const { return readErrorNumber_; }
    // Flushes the system's caches to the disk; false on failure (also sets WriteError).
    bool Sync();
    // Makes sure the disk has room for the file's first length bytes, so that writing them
    // cannot run out of space. The contents stay as they are; where the file system cannot
    // reserve room otherwise, a shorter file grows to length with zero bytes. False when the
    // room cannot be had, with errno telling why, and then the file keeps its length.
    bool Reserve(std::uint64_t length);
    void Close();
    int Descriptor() const { return fd_; }

    // Test seams. ReadObserver sees every read request (position, bytes asked for).
    // WriteFunction replaces pwrite and FallocateFunction replaces fallocate for every stream.
    static std::function<void(std::uint64_t position, std::uint64_t count)> ReadObserver;
    static std::function<ssize_t(int fd, const void* data, std::size_t size, off_t offset)> WriteFunction;
    static std::function<int(int fd, int mode, off_t offset, off_t length)> FallocateFunction;

private:
    BinaryStream(int fd, bool writable, std::uint64_t length);
    // Bytes that a read of count bytes gets: none at or past the end.
    std::uint64_t Available(std::uint64_t count) const;
    // Reads count bytes (fewer at the end of the file) into destination; returns how many.
    std::size_t ReadInto(char* destination, std::size_t count);
    std::string ReadNumberBytes(std::size_t size);
    std::uint64_t Assemble(const std::string& bytes) const;
    void WriteNumber(std::uint64_t value, std::size_t size);
    void Fill(std::uint64_t position);
    void FailWrite(int errorNumber);

    int fd_ = -1;
    bool writable_ = false;
    bool writeError_ = false;
    int writeErrorNumber_ = 0;
    int readErrorNumber_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t length_ = 0;
    // Read buffer: bufferSize_ bytes of the file from bufferStart_. Its fills grow from a size
    // that holds an ordinary tag to kBufferSize as reading goes on.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
    std::size_t fillSize_ = 0;
    std::uint64_t bufferStart_ = 0;
};
