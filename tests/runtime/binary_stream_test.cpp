// BinaryStream: byte order, short reads at the end, writes and the write-failure seam.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include "runtime/binary_stream.h"
#include "tests/support/test_support.h"

TEST(BinaryStream, ReadsNumbersInEitherByteOrder) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "f", test::Bytes({0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE}));
    auto s = BinaryStream::Open(dir / "f", false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Length(), 6u);
    // By default numbers are read big-endian: bytes 01 02 03 04 give 0x01020304, and FF FE read as
    // a signed 16-bit number give -2.
    EXPECT_EQ(s->ReadUInt32(), 0x01020304u);
    EXPECT_EQ(s->ReadInt16(), -2);
    s->SetPosition(0);
    // After the switch and a rewind, 01 02 reads as 0x0201 and the next four bytes, 03 04 FF FE,
    // read as 0xFEFF0403.
    s->LittleEndian = true;
    EXPECT_EQ(s->ReadUInt16(), 0x0201u);
    EXPECT_EQ(s->ReadUInt32(), 0xFEFF0403u);
}

// A read past the end returns only what is left and moves Position by that much. A fixed-width
// number that does not fit yields 0: from position 2 of "abc" only one byte remains for the four
// that ReadUInt32 needs.
TEST(BinaryStream, ShortReadsAtTheEnd) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "f", "abc");
    auto s = BinaryStream::Open(dir / "f", false);
    s->SetPosition(1);
    EXPECT_EQ(s->Read(100), "bc");
    EXPECT_EQ(s->Position(), 3u);
    EXPECT_EQ(s->Read(5), "");
    EXPECT_EQ(s->ReadByte(), 0);
    s->SetPosition(2);
    EXPECT_EQ(s->ReadUInt32(), 0u);  // does not fit
    s->SetPosition(1000);
    // Position 1000 lies beyond the 3-byte file, so even a count near INT32_MAX gives an empty
    // string.
    EXPECT_EQ(s->Read(0x7FFFFFFF), "");
    s->SetPosition(0);
    EXPECT_EQ(s->Read(0xFFFFFFFFFFFFFFFFull), "abc");  // asks for more than the file holds
}

TEST(BinaryStream, LargeReadsCrossTheBuffer) {
    test::TempDir dir;
    std::string content(300000, '\0');
    // The truncation to char makes the pattern repeat every 256 bytes, so a read from a wrong
    // offset differs unless the error is a multiple of 256.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    test::WriteFileBytes(dir / "f", content);
    auto s = BinaryStream::Open(dir / "f", false);
    s->SetPosition(65530);
    EXPECT_EQ(s->Read(10), content.substr(65530, 10));
    s->SetPosition(5);
    EXPECT_EQ(s->Read(200000), content.substr(5, 200000));
    // The 200000-byte read from 5 left the position at 200005.
    EXPECT_EQ(s->Read(1), content.substr(200005, 1));

    // Shared reads: the same bytes, from the buffer, around it and past the end.
    const std::pair<std::uint64_t, std::uint64_t> reads[] = {
        {0, 10}, {65530, 10}, {5, 200000}, {100, 70000}, {299990, 100}, {300000, 5}, {400000, 5}, {7, 0},
    };
    // At 299990 only 10 of the 100 bytes remain; at 300000 and 400000 nothing remains, and {7, 0}
    // asks for nothing. Position must advance by exactly the bytes returned.
    for (const auto& [position, count] : reads) {
        s->SetPosition(position);
        const Text shared = s->ReadShared(count);
        const std::string expected = position < content.size() ? content.substr(position, count) : "";
        EXPECT_EQ(shared.View(), expected) << position << " " << count;
        // Shared reads return raw bytes, tagged with no text encoding.
        EXPECT_EQ(shared.Encoding(), TextEncoding::None);
        EXPECT_EQ(s->Position(), position + expected.size());
    }
}

TEST(BinaryStream, WritesAndDetectsFailure) {
    test::TempDir dir;
    auto s = BinaryStream::Create(dir / "f");
    ASSERT_TRUE(s);
    // 0x49443304 is written big-endian; 0x0102 is then written little-endian as 02 01, which gives
    // six bytes in all.
    s->WriteUInt32(0x49443304);
    s->LittleEndian = true;
    s->WriteUInt16(0x0102);
    EXPECT_FALSE(s->WriteError());
    EXPECT_EQ(s->Length(), 6u);
    s->SetPosition(0);
    EXPECT_EQ(s->Read(6), test::Bytes({0x49, 0x44, 0x33, 0x04, 0x02, 0x01}));

    // WriteFunction is a static hook that takes the place of the system write for every stream.
    // This one fails each call with ENOSPC, and it is cleared right after the write so later
    // streams use the normal path.
    BinaryStream::WriteFunction = [](int, const void*, std::size_t, off_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    // Before any failing write the error number is still 0.
    EXPECT_EQ(s->WriteErrorNumber(), 0);
    s->Write("more");
    BinaryStream::WriteFunction = nullptr;
    EXPECT_TRUE(s->WriteError());
    EXPECT_EQ(s->WriteErrorNumber(), ENOSPC);
    s->Write("x");
    EXPECT_TRUE(s->WriteError());  // stays set
}

TEST(BinaryStream, AFailedWriteKeepsTheSystemsReason) {
    struct Row {
        const char* name;
        ssize_t result;  // what the write seam answers
        int errorNumber;  // the errno it sets
        int expected;
    };
    const Row rows[] = {
        {"full disk", -1, ENOSPC, ENOSPC},
        {"quota", -1, EDQUOT, EDQUOT},
        {"too large", -1, EFBIG, EFBIG},
        {"disk error", -1, EIO, EIO},
        {"nothing written, no reason", 0, 0, ENOSPC},
    };
    for (const Row& row : rows) {
        test::TempDir dir;
        auto s = BinaryStream::Create(dir / "f");
        ASSERT_TRUE(s);
        // The lambda captures row by reference; that is valid because the hook is replaced before
        // the iteration ends.
        BinaryStream::WriteFunction = [&row](int, const void*, std::size_t, off_t) -> ssize_t {
            errno = row.errorNumber;
            return row.result;
        };
        s->Write("bytes");
        BinaryStream::WriteFunction = [](int, const void*, std::size_t, off_t) -> ssize_t {
            errno = EIO;
            return -1;
        };
        s->Write("more");  // a later failure does not replace the first one's reason
        BinaryStream::WriteFunction = nullptr;
        EXPECT_TRUE(s->WriteError()) << row.name;
        EXPECT_EQ(s->WriteErrorNumber(), row.expected) << row.name;
    }
    // A closed stream cannot be written or synced.
    test::TempDir dir;
    auto s = BinaryStream::Create(dir / "f");
    s->Close();
    // Sync on a closed stream fails and records EBADF as its reason.
    EXPECT_FALSE(s->Sync());
    EXPECT_EQ(s->WriteErrorNumber(), EBADF);
}

TEST(BinaryStream, ReadOnlyStreamRefusesWrites) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "f", "abc");
    auto s = BinaryStream::Open(dir / "f", false);
    // A write to a stream opened this way fails with EBADF and leaves the file's bytes unchanged.
    s->Write("x");
    EXPECT_TRUE(s->WriteError());
    EXPECT_EQ(s->WriteErrorNumber(), EBADF);
    EXPECT_EQ(test::ReadFileBytes(dir / "f"), "abc");
    // errno is cleared before each call so the check sees only what that call set: ENOENT for a
    // missing file, EISDIR for a folder, ENOTDIR when a path component is a file.
    errno = 0;
    EXPECT_FALSE(BinaryStream::Open(dir / "missing", false));
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_FALSE(BinaryStream::Open(dir.Path(), false));  // a folder is not a file
    EXPECT_EQ(errno, EISDIR);
    errno = 0;
    EXPECT_FALSE(BinaryStream::Create(dir / "f" / "below"));
    EXPECT_EQ(errno, ENOTDIR);
}

TEST(BinaryStream, OpensRegularFilesOnly) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A FIFO without a writer must not hold the open up.
    errno = 0;
    // A FIFO is refused with EINVAL in either mode, without blocking on the missing writer. A
    // folder and the /dev/null device are refused too, so only a regular file opens.
    EXPECT_EQ(BinaryStream::Open(dir / "fifo", false), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(BinaryStream::Open(dir / "fifo", true), nullptr);
    EXPECT_EQ(BinaryStream::Open(dir.Path(), false), nullptr);
    EXPECT_EQ(BinaryStream::Open("/dev/null", false), nullptr);
    test::WriteFileBytes(dir / "file", "bytes");
    const auto stream = BinaryStream::Open(dir / "file", false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Read(5), "bytes");
}
