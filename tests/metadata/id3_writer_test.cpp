// ID3 tag writing: checks and errors, where the tag goes, byte-exact results, failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "metadata/audio_metadata.h"
#include "runtime/yield_hook.h"
#include "tests/metadata/metadata_test_access.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

using Access = AudioMetaDataTestAccess;
namespace fs = std::filesystem;

namespace {

// A fake MPEG audio frame start and some audio bytes.
const std::string kAudio = std::string("\xFF\xFB\x90\x00", 4) + std::string(200, 'a') + "end";

// The frame block of WriterFor(4): TIT2 "Hi", TDRC "0000" (30 bytes).
const std::string kBlock24 = test::Bytes({0x54, 0x49, 0x54, 0x32, 0, 0, 0, 4, 0, 0, 3, 'H', 'i', 0,
                                          0x54, 0x44, 0x52, 0x43, 0, 0, 0, 6, 0, 0, 3, '0', '0', '0', '0', 0});

// A v2.<minor> writer that carries only the title Hi. For minor 4 its frame block is the 30-byte
// kBlock24, so a new tag needs 10 header bytes plus 30, which is 40 bytes in front of the audio.
AudioMetaData WriterFor(int minor) {
    AudioMetaData m(1, 2, minor);
    m.Title = Text("Hi");
    return m;
}


// An old ID3v2.3 tag of size bytes (frames, then padding).
std::string OldTag(std::uint32_t size) {
    // The 4-byte frame size counts one encoding byte plus Old, giving a 14-byte frame. resize pads
    // with zero bytes or cuts short, so OldTag(50) carries 36 bytes of padding and OldTag(10) only
    // the first 10 bytes of the frame.
    std::string body = std::string("TIT2\0\0\0\x04\0\0\0Old", 14);
    body.resize(size, '\0');
    return test::TagHeader(3, size) + body.substr(0, size);
}

// The 128-byte record expected from a title alone. It lays out 3 bytes TAG, 30 title bytes, 60
// zero bytes for artist and album, and a year of 0 as text at offset 93. A 28-byte comment follows
// at 97, then zero bytes at 125 and 126, and genre byte 0xFF at 127.
std::string Record(const std::string& title) {
    std::string r = "TAG" + title;
    r.resize(3 + 30, '\0');
    r += std::string(60, '\0');
    r += std::string("0\0\0\0", 4);
    r += std::string(28, '\0');
    r += std::string("\0\0\xFF", 3);
    return r;
}

// A record titled Old, standing for a v1 tag already at the file's end.
std::string OldRecord() { return test::ID3v1Record("Old"); }

// An old ID3v2.4 tag of size bytes with a footer: "3DI" and the header's other fields.
std::string OldTagWithFooter(std::uint32_t size) {
    // The footer adds 10 bytes after the declared size: 3DI, the version and flag bytes, and the
    // same synchsafe size. The old tag therefore occupies size + 20 bytes, and the 10 footer bytes
    // count as room for a new tag.
    std::string body = test::Frame24("TIT2", std::string("\x03Old", 4));
    body.resize(size, '\0');
    return test::TagHeader(4, size, 0x10) + body.substr(0, size) + "3DI" + std::string("\x04\0\x10", 3) + test::Synchsafe(size);
}

// Write and fallocate seams use this to tell the file being tagged, identified by its original
// inode, from any other descriptor, such as a temporary copy.
ino_t InodeOf(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    return st.st_ino;
}

// Clears all four process-wide hooks when the test's scope ends, including after an ASSERT returns
// early, so no seam leaks into later tests.
struct SeamGuard {
    ~SeamGuard() {
        BinaryStream::WriteFunction = nullptr;
        BinaryStream::FallocateFunction = nullptr;
        FolderItem::AccessCheck = nullptr;
        FolderItem::LockedCheck = nullptr;
    }
};

// Returns WriteTo's result; m.Error, m.ErrorNumber and m.RecoveryCopy hold the details.
bool Write(AudioMetaData& m, const fs::path& path) {
    FolderItem f(path);
    return m.WriteTo(&f);
}

}  // namespace

// Each case gives the exact bytes before and after writing the title Hi. In the case names, S is
// the old head's declared size and B is the 30-byte new block.
TEST(TagWriting, WhatASuccessfulCallMakesOfTheFile) {
    struct Case {
        const char* name;
        std::string before;
        int major;  // 1 ID3v1, 2 ID3v2.4
        std::string after;
    };
    const std::string head50 = OldTag(50);
    const std::string head30 = OldTag(30);
    const std::string head10 = OldTag(10);
    const std::string zeros = std::string(3, '\0');
    std::string footerFlagOnly = OldTag(50);
    footerFlagOnly.replace(3, 3, std::string("\x04\0\x10", 3));  // v2.4, the footer flag, but no footer
    // Worked example: with OldTag(50), 30 bytes are written in place, the header keeps declaring
    // 50, and 20 zero bytes follow. OldTag(10) is too small, so the file is rewritten with a
    // header declaring 30. OldTagWithFooter(50) gives 50 + 10 footer bytes, which is 60;
    // OldTagWithFooter(25) gives 35, enough for 30. A v2 write drops a lone tail record but keeps
    // one that follows a head tag. Every v1 write removes any v2 head and old record, then appends
    // one fresh record.
    const Case cases[] = {
        // ID3v2 head, room enough: in place, the old size stays declared, the rest is padding.
        {"head, S > B", head50 + kAudio, 2, test::TagHeader(4, 50) + kBlock24 + std::string(20, '\0') + kAudio},
        {"head, S = B", head30 + kAudio, 2, test::TagHeader(4, 30) + kBlock24 + kAudio},
        {"head, S < B", head10 + kAudio, 2, test::TagHeader(4, 30) + kBlock24 + kAudio},
        {"head and tail, S < B", head10 + kAudio + OldRecord(), 2, test::TagHeader(4, 30) + kBlock24 + kAudio + OldRecord()},
        {"tail", kAudio + OldRecord(), 2, test::TagHeader(4, 30) + kBlock24 + kAudio},
        {"bare", kAudio, 2, test::TagHeader(4, 30) + kBlock24 + kAudio},
        {"bare after zeros", zeros + kAudio, 2, test::TagHeader(4, 30) + kBlock24 + zeros + kAudio},
        {"lower-case head", "id3" + head50.substr(3) + kAudio, 2, test::TagHeader(4, 50) + kBlock24 + std::string(20, '\0') + kAudio},
        {"v1: head", head50 + kAudio, 1, kAudio + Record("Hi")},
        {"v1: head and tail", head50 + kAudio + OldRecord(), 1, kAudio + Record("Hi")},
        {"v1: tail", kAudio + OldRecord(), 1, kAudio + Record("Hi")},
        {"v1: bare", kAudio, 1, kAudio + Record("Hi")},
        // A v2.4 footer is part of the old tag.
        {"head with footer, rewrite", OldTagWithFooter(10) + kAudio, 2, test::TagHeader(4, 30) + kBlock24 + kAudio},
        {"head with footer, in place", OldTagWithFooter(50) + kAudio, 2,
         test::TagHeader(4, 60) + kBlock24 + std::string(30, '\0') + kAudio},
        {"head with footer, in place in the footer's room", OldTagWithFooter(25) + kAudio, 2,
         test::TagHeader(4, 35) + kBlock24 + std::string(5, '\0') + kAudio},
        {"v1: head with footer", OldTagWithFooter(50) + kAudio, 1, kAudio + Record("Hi")},
        {"footer flag without a footer", footerFlagOnly + kAudio, 2,
         test::TagHeader(4, 50) + kBlock24 + std::string(20, '\0') + kAudio},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path file = dir / "a.mp3";
        test::WriteFileBytes(file, c.before);
        AudioMetaData m = c.major == 2 ? WriterFor(4) : AudioMetaData(1, 1, 1);
        // Set for both kinds of writer, so every case writes the title Hi.
        m.Title = Text("Hi");
        EXPECT_TRUE(Write(m, file)) << c.name;
        EXPECT_EQ(m.Error, 0) << c.name;
        EXPECT_EQ(test::HexOf(test::ReadFileBytes(file)), test::HexOf(c.after)) << c.name;
        // No temporary or recovery file may remain beside the tagged file.
        EXPECT_EQ(test::SortedNames(dir.Path()), std::vector<std::string>({"a.mp3"})) << c.name;
    }
}

TEST(TagWriting, HeaderFieldsAndFlags) {
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    test::WriteFileBytes(file, kAudio);
    AudioMetaData m = WriterFor(3);
    m.TAGBugVersion = 0x102;
    // Unsynchronisation, extended header and footer are never announced; other bits stay.
    m.FileFlags = 0xFF;
    ASSERT_TRUE(Write(m, file));
    // 0xFF minus bits 0x80, 0x40 and 0x10 leaves 0x2F. The revision byte 02 comes with
    // TAGBugVersion 0x102.
    EXPECT_EQ(test::HexOf(test::ReadFileBytes(file).substr(0, 10)), "4944330302" "2F" "0000002A");
}

// The first write leaves a head declaring 500 bytes, mostly padding. The second write, with a
// 300-byte title, must find those 500 bytes again and stay in place.
TEST(TagWriting, SecondWriteFindsTheWholeSpaceAgain) {
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    test::WriteFileBytes(file, OldTag(500) + kAudio);
    AudioMetaData m = WriterFor(4);
    ASSERT_TRUE(Write(m, file));
    m.Title = Text(std::string(300, 't'));
    ASSERT_TRUE(Write(m, file));
    const std::string bytes = test::ReadFileBytes(file);
    // 510 is the 10-byte header plus the 500 declared bytes; the audio follows unmoved.
    EXPECT_EQ(bytes.size(), 510 + kAudio.size());
    EXPECT_EQ(bytes.substr(0, 10), test::TagHeader(4, 500));
    EXPECT_EQ(bytes.substr(510), kAudio);
}

// Each case must fail with the given Error and ErrorNumber and leave the file's bytes exactly as
// they were.
TEST(TagWriting, ErrorsAndTheirOrder) {
    SeamGuard guard;
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void()> seam;
        int error;
        int errorNumber = 0;  // the system's reason kept beside the code
    };
    // Error codes as these cases expect them: 2 for locked, 4 for unreadable, 5 for unwriteable,
    // and 6 when no usable audio or old tag is found. An old tag counts as unusable if its size
    // bytes are FF, if it claims 5000 bytes past the end, or if its header is cut short.
    const Case cases[] = {
        {"locked", kAudio, [] { FolderItem::LockedCheck = [](const fs::path&) { return true; }; }, 2, EPERM},
        {"not readable", kAudio,
         [] { FolderItem::AccessCheck = [](const fs::path&, int mode) { return mode != R_OK; }; }, 4, EACCES},
        {"not writeable", kAudio,
         [] { FolderItem::AccessCheck = [](const fs::path&, int mode) { return mode != W_OK; }; }, 5, EACCES},
        {"empty file", "", [] {}, 6},
        {"zero bytes only", std::string(5000, '\0'), [] {}, 6},
        {"no frame sync", std::string("\0\0\xFF\xC0\x00", 5) + std::string(300, 'x'), [] {}, 6},
        {"not FF", "\x12\xFB" + std::string(300, 'x'), [] {}, 6},
        {"short, no tags", "abc", [] {}, 6},
        {"negative old tag size", "ID3\x03\0\0\xFF\xFF\xFF\xFF" + kAudio, [] {}, 6},
        {"old tag past the end", test::TagHeader(3, 5000) + kAudio, [] {}, 6},
        {"header cut short", "ID3\x03\0", [] {}, 6},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path file = dir / "a.mp3";
        test::WriteFileBytes(file, c.bytes);
        // The case's hook is installed before the object is built. Both checks are cleared again
        // at the end of each pass so the next case starts without them.
        c.seam();
        AudioMetaData m = WriterFor(4);
        EXPECT_FALSE(Write(m, file)) << c.name;
        EXPECT_EQ(m.Error, c.error) << c.name;
        EXPECT_EQ(m.ErrorNumber, c.errorNumber) << c.name;
        EXPECT_EQ(test::ReadFileBytes(file), c.bytes) << c.name;
        FolderItem::AccessCheck = nullptr;
        FolderItem::LockedCheck = nullptr;
    }

    // Outside the table: a null item gives error 1, and a folder instead of a file gives error 3.
    AudioMetaData m = WriterFor(4);
    EXPECT_FALSE(m.WriteTo(nullptr));
    EXPECT_EQ(m.Error, 1);
    test::TempDir dir;
    FolderItem folder(dir.Path());
    EXPECT_FALSE(m.WriteTo(&folder));
    EXPECT_EQ(m.Error, 3);
}

// The (3, 2, 0) object and the (1, 0, 0) object both return false with error 0 and leave the file
// untouched. The lock check still runs for the first, and once the file reports locked it gives
// error 2.
TEST(TagWriting, ObjectsThatWriteNothing) {
    SeamGuard guard;
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    test::WriteFileBytes(file, kAudio);
    AudioMetaData mp4(3, 2, 0);
    EXPECT_FALSE(Write(mp4, file));
    EXPECT_EQ(mp4.Error, 0);
    AudioMetaData noVersion(1, 0, 0);
    EXPECT_FALSE(Write(noVersion, file));
    EXPECT_EQ(noVersion.Error, 0);
    EXPECT_EQ(test::ReadFileBytes(file), kAudio);
    FolderItem::LockedCheck = [](const fs::path&) { return true; };
    EXPECT_FALSE(Write(mp4, file));
    EXPECT_EQ(mp4.Error, 2);
}

TEST(TagWriting, OversizedTagIsRefusedBeforeAnyWrite) {
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    test::WriteFileBytes(file, kAudio);
    AudioMetaData m(1, 2, 2);
    // 1 << 24 data bytes is more than the largest value, 0xFFFFFF, that a v2.2 frame's three-byte
    // size field can hold. The write fails with error 3 and the file is never touched.
    m.AllTags->SetValue(Text("GEO"), Text::Raw(std::string(1u << 24, 'g')));
    EXPECT_FALSE(Write(m, file));
    EXPECT_EQ(m.Error, 3);
    EXPECT_EQ(test::ReadFileBytes(file), kAudio);
}

// Each case checks the bytes at one offset of the 128-byte v1 record built by the shown setter.
TEST(TagWriting, ID3v1Records) {
    struct Case {
        std::function<void(AudioMetaData&)> set;
        std::size_t offset;
        std::string bytes;
    };
    // The title is cut to 30 bytes at offset 3, and the artist is zero-padded from 33. The album
    // fills all 30 bytes at 63, so the year's first character sits right after it at 93. A year is
    // at most four characters, so 12345 keeps 1234 and -5 is padded with zeros. Only the first
    // comment goes to offset 97.
    const Case cases[] = {
        {[](AudioMetaData& m) { m.Title = Text(std::string(40, 'x')); }, 3, std::string(30, 'x')},
        {[](AudioMetaData& m) { m.Artist = Text("Ann"); }, 33, std::string("Ann\0", 4)},
        {[](AudioMetaData& m) { m.Album = Text(std::string(30, 'b')); }, 63, std::string(30, 'b') + "0"},
        {[](AudioMetaData&) {}, 93, std::string("0\0\0\0", 4)},
        {[](AudioMetaData& m) { m.Year = 12345; }, 93, "1234"},
        {[](AudioMetaData& m) { m.Year = -5; }, 93, std::string("-5\0\0", 4)},
        {[](AudioMetaData&) {}, 97, std::string(28, '\0')},
        {[](AudioMetaData& m) {
             m.Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(Text("first"), Text("eng"), Text("d")));
             m.Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(Text("second"), Text(""), Text("")));
         },
         97, std::string("first\0", 6)},
        {[](AudioMetaData& m) { m.TrackNumber = 3; }, 125, test::Bytes({0, 3})},
        {[](AudioMetaData& m) { m.TrackNumber = 300; }, 125, test::Bytes({1, 0x2C})},
        {[](AudioMetaData& m) { m.Genre = Text("Blues"); }, 127, test::Bytes({0})},
        {[](AudioMetaData& m) { m.Genre = Text("Rock"); }, 127, test::Bytes({17})},
        {[](AudioMetaData& m) { m.Genre = Text("Chiptune"); }, 127, test::Bytes({0xFF})},
    };
    // The track takes bytes 125 and 126 high byte first: 3 gives 00 03, and 300 (0x012C) gives 01
    // 2C. The genre byte is 0 for Blues, 17 for Rock and 0xFF for an unknown name.
    for (const auto& c : cases) {
        AudioMetaData m(1, 1, 1);
        c.set(m);
        const std::string record = Access::ID3v1Record(m);
        ASSERT_EQ(record.size(), 128u);
        EXPECT_EQ(record.substr(0, 3), "TAG");
        EXPECT_EQ(test::HexOf(record.substr(c.offset, c.bytes.size())), test::HexOf(c.bytes)) << c.offset;
    }
}

TEST(TagWriting, AsSynchSafe) {
    AudioMetaData m(1, 2, 4);
    // Seven bits go into each byte. 128 becomes 0x0100; 1000 (0x3E8) is 7 × 128 + 0x68, giving
    // 0x0768. 268435455, the largest 28-bit value, gives 0x7F7F7F7F.
    const std::pair<double, double> cases[] = {
        {0, 0}, {127, 0x7F}, {128, 0x100}, {1000, 0x768}, {268435455, 0x7F7F7F7F}, {50, 0x32},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(Access::AsSynchSafe(m, value), expected) << value;
}

// Each case allows a budget of written bytes, after which every write fails with ENOSPC. All cases
// must end with error 3 and ENOSPC, the original bytes, no extra files and an empty RecoveryCopy.
TEST(TagWriting, FailedWritesLeaveTheFileAsItWas) {
    SeamGuard guard;
    struct Case {
        const char* name;
        std::string before;
        int major;
        std::uint64_t allowed;  // bytes written before the writes fail
    };
    const Case cases[] = {
        {"rewrite, nothing written", OldTag(10) + kAudio, 2, 0},
        {"rewrite, fails part-way", OldTag(10) + kAudio, 2, 50},
        {"rewrite, short write at the end", kAudio + OldRecord(), 2, 230},
        {"in place", OldTag(50) + kAudio, 2, 0},
        {"v1 rewrite", OldTag(50) + kAudio, 1, 100},
        {"v1 over a record", kAudio + OldRecord(), 1, 0},
        {"v1 appended", kAudio, 1, 60},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path file = dir / "a.mp3";
        test::WriteFileBytes(file, c.before);
        // A shared counter, so the copy of the lambda stored in the hook counts down the same
        // budget for every call.
        auto budget = std::make_shared<std::uint64_t>(c.allowed);
        BinaryStream::WriteFunction = [budget](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
            if (*budget == 0) {
                errno = ENOSPC;
                return -1;
            }
            // A request larger than what is left writes only the remainder. The writer thus sees a
            // short write before the next call fails; the short-write case relies on this.
            const std::size_t take = std::min<std::uint64_t>(size, *budget);
            *budget -= take;
            return ::pwrite(fd, data, take, offset);
        };
        AudioMetaData m = c.major == 2 ? WriterFor(4) : AudioMetaData(1, 1, 1);
        EXPECT_FALSE(Write(m, file)) << c.name;
        EXPECT_EQ(m.Error, 3) << c.name;
        EXPECT_EQ(m.ErrorNumber, ENOSPC) << c.name;
        BinaryStream::WriteFunction = nullptr;
        EXPECT_EQ(test::HexOf(test::ReadFileBytes(file)), test::HexOf(c.before)) << c.name;
        EXPECT_EQ(test::SortedNames(dir.Path()), std::vector<std::string>({"a.mp3"})) << c.name;
        EXPECT_TRUE(m.RecoveryCopy.empty());
    }
}

// A write through a symbolic link must change the target, keep the link a link, and leave nothing
// else in the target's folder.
TEST(TagWriting, SymbolicLinkIsFollowed) {
    test::TempDir dir;
    fs::create_directory(dir / "real");
    const fs::path target = dir / "real" / "a.mp3";
    test::WriteFileBytes(target, kAudio);
    fs::create_symlink(target, dir / "link.mp3");
    AudioMetaData m = WriterFor(4);
    ASSERT_TRUE(Write(m, dir / "link.mp3"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.mp3"));
    EXPECT_EQ(test::ReadFileBytes(target), test::TagHeader(4, 30) + kBlock24 + kAudio);
    EXPECT_EQ(test::SortedNames(dir / "real"), std::vector<std::string>({"a.mp3"}));
}

// kAudio has no tag, so the write rewrites the file, and mode 0640 must survive. Only root can
// chown, so owner and group are set and checked only when running as root.
TEST(TagWriting, ModeAndOwnerAreKept) {
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    test::WriteFileBytes(file, kAudio);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
    }
    AudioMetaData m = WriterFor(4);
    ASSERT_TRUE(Write(m, file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
}

// A file with a second hard link must be rewritten within the same inode. Both names then show the
// new bytes, the link count stays 2, and the tail record kept after the head tag is still there.
TEST(TagWriting, HardLinkedFileIsRewrittenInPlace) {
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    test::WriteFileBytes(file, OldTag(10) + kAudio + OldRecord());
    fs::create_hard_link(file, dir / "b.mp3");
    AudioMetaData m = WriterFor(4);
    ASSERT_TRUE(Write(m, file));
    const std::string expected = test::TagHeader(4, 30) + kBlock24 + kAudio + OldRecord();
    EXPECT_EQ(test::ReadFileBytes(file), expected);
    EXPECT_EQ(test::ReadFileBytes(dir / "b.mp3"), expected);
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    EXPECT_EQ(test::SortedNames(dir.Path()), std::vector<std::string>({"a.mp3", "b.mp3"}));
}

// Every write to the original inode fails with EIO, while writes to other descriptors go through.
// The complete new contents therefore exist only in the temporary copy, which must be kept under a
// recovery name.
TEST(TagWriting, HardLinkedFileFailingKeepsTheCompleteCopy) {
    SeamGuard guard;
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    const std::string before = OldTag(10) + kAudio;
    test::WriteFileBytes(file, before);
    fs::create_hard_link(file, dir / "b.mp3");
    struct stat original {};
    ASSERT_EQ(::stat(file.c_str(), &original), 0);
    // Writes to the linked file itself fail; the temporary copy is written.
    BinaryStream::WriteFunction = [ino = original.st_ino](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
        // fstat on the written descriptor tells the linked file apart from the temporary copy by
        // inode.
        struct stat st {};
        ::fstat(fd, &st);
        if (st.st_ino == ino) {
            errno = EIO;
            return -1;
        }
        return ::pwrite(fd, data, size, offset);
    };
    AudioMetaData m = WriterFor(4);
    EXPECT_FALSE(Write(m, file));
    BinaryStream::WriteFunction = nullptr;
    EXPECT_EQ(m.Error, 3);
    EXPECT_EQ(m.ErrorNumber, EIO);
    ASSERT_FALSE(m.RecoveryCopy.empty());
    // canonical resolves the temporary folder's path, because the recovery copy is placed in the
    // file's resolved folder.
    EXPECT_EQ(fs::path(m.RecoveryCopy).parent_path(), fs::canonical(dir.Path()));
    EXPECT_TRUE(fs::path(m.RecoveryCopy).filename().string().starts_with(".a.mp3.recovered-")) << m.RecoveryCopy;
    // The recovery copy holds the complete new contents, and the file keeps its old bytes.
    EXPECT_EQ(test::ReadFileBytes(m.RecoveryCopy), test::TagHeader(4, 30) + kBlock24 + kAudio);
    EXPECT_EQ(test::ReadFileBytes(file), before);

    // The next write's removal of abandoned copies leaves the only complete one alone.
    AudioMetaData again = WriterFor(4);
    EXPECT_TRUE(Write(again, file));
    EXPECT_TRUE(fs::exists(m.RecoveryCopy));
}

// A write killed outright (SIGKILL, a crash, a power cut) while it overwrites a hard-linked file
// leaves that file half new: its complete copy has already taken its recovery name, which no
// later write's removal of abandoned copies takes.
TEST(TagWriting, HardLinkedFileKilledMidOverwriteKeepsTheCompleteCopy) {
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    // The 3 MiB of extra audio keeps the file unfinished when the kill comes; the ASSERT_NE below
    // depends on that.
    const std::string audio = kAudio + std::string(3 << 20, 'a');
    test::WriteFileBytes(file, OldTag(10) + audio);
    fs::create_hard_link(file, dir / "b.mp3");
    struct stat original {};
    ASSERT_EQ(::stat(file.c_str(), &original), 0);

    // The child installs the hook and is killed, so the test process itself survives. _exit(0) is
    // reached only if no kill happens, and the WIFSIGNALED check rejects that outcome.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed once the first chunk of the new contents is in the file.
        BinaryStream::WriteFunction = [ino = original.st_ino](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
            // static, so the count runs across every call of this hook within the child; only
            // writes to the original inode are counted.
            static int writes = 0;
            if (InodeOf(fd) == ino && ++writes == 2) ::raise(SIGKILL);
            return ::pwrite(fd, data, size, offset);
        };
        AudioMetaData m = WriterFor(4);
        Write(m, file);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The contents the killed write was producing. The file must differ from this, and the
    // recovery copy must match it.
    const std::string complete = test::TagHeader(4, 30) + kBlock24 + audio;
    ASSERT_NE(test::ReadFileBytes(file), complete);

    // The next write has no room for its tag either and rewrites the file.
    AudioMetaData again = WriterFor(4);
    again.Album = Text(std::string(100, 'x'));
    ASSERT_TRUE(Write(again, file));
    EXPECT_TRUE(again.RecoveryCopy.empty());
    // Sorting puts the dot-prefixed recovery copy first. It must still hold the complete contents
    // and be the only extra file, and RecoveryCopy stays empty because this write succeeded.
    const std::vector<std::string> names = test::SortedNames(dir.Path());
    ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
    EXPECT_TRUE(names[0].starts_with(".a.mp3.recovered-")) << names[0];
    EXPECT_TRUE(test::ReadFileBytes(dir / names[0]) == complete);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

// A stop asked for while a rewrite copies gives it up before the file is touched; without a
// stop the rewritten file is handed over still locked, just before the writer lets it go.
TEST(TagWriting, ARewriteStopsWhenAskedAndHandsOverItsLockedFile) {
    // Runs once for a plain file and once with a second hard link.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        test::TempDir dir;
        const fs::path file = dir / "a.mp3";
        const std::string before = OldTag(10) + kAudio + std::string(3 << 20, 'a');
        test::WriteFileBytes(file, before);
        if (linked) fs::create_hard_link(file, dir / "b.mp3");

        AudioMetaData stopped = WriterFor(4);
        int asked = 0;
        // The callback answers true on its second poll. The write must have polled exactly twice,
        // give up with ECANCELED, and leave the bytes, names and RecoveryCopy as they were.
        stopped.StopRequested = [&] { return ++asked == 2; };
        EXPECT_FALSE(Write(stopped, file));
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(stopped.Error, 3);
        EXPECT_EQ(stopped.ErrorNumber, ECANCELED);
        EXPECT_TRUE(stopped.RecoveryCopy.empty());
        EXPECT_TRUE(test::ReadFileBytes(file) == before);
        EXPECT_EQ(test::SortedNames(dir.Path()), linked ? std::vector<std::string>({"a.mp3", "b.mp3"}) : std::vector<std::string>({"a.mp3"}));

        AudioMetaData written = WriterFor(4);
        int handed = -1;
        bool lockedWhenHanded = false;
        // Receives the replacement's descriptor while the writer still holds it. dup keeps it open
        // after the call. A non-blocking exclusive flock through a separate open fails with
        // EWOULDBLOCK only while another open file holds the lock.
        written.HoldReplacement = [&](int fd) {
            handed = ::dup(fd);
            const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            lockedWhenHanded = ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(other);
        };
        ASSERT_TRUE(Write(written, file));
        // A hard-linked file keeps its own inode, which nobody locked: nothing is handed over.
        EXPECT_EQ(handed >= 0, !linked);
        // The handed descriptor must refer to the inode now found at the file's path, which is the
        // replacement that took the name.
        if (handed >= 0) {
            EXPECT_TRUE(lockedWhenHanded);
            struct stat held {}, named {};
            ASSERT_EQ(::fstat(handed, &held), 0);
            ASSERT_EQ(::stat(file.c_str(), &named), 0);
            EXPECT_EQ(held.st_ino, named.st_ino);
            ::close(handed);
        }
    }
}

// Of the five planted files, the write may remove only the two unlocked .a.mp3.tagwrite- copies.
// The locked copy, the copy for b.mp3 and the one with the differently formed suffix must remain.
TEST(TagWriting, ARewriteRemovesTheCopiesOfKilledWritesOnly) {
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    test::WriteFileBytes(file, OldTag(10) + kAudio);
    // Left by writes that were killed outright, by a live one (locked), and files of other names.
    test::WriteFileBytes(dir / ".a.mp3.tagwrite-abcd1234", "killed");
    test::WriteFileBytes(dir / ".a.mp3.tagwrite-0000zzzz", "killed too");
    test::WriteFileBytes(dir / ".a.mp3.tagwrite-live0001", "live");
    test::WriteFileBytes(dir / ".b.mp3.tagwrite-abcd1234", "another file's");
    test::WriteFileBytes(dir / ".a.mp3.tagwrite-notmine", "not of the writer's naming");
    // This lock stands for a write still running; the rewrite's cleanup must pass over a copy
    // locked like this.
    const int live = ::open((dir / ".a.mp3.tagwrite-live0001").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);

    AudioMetaData m = WriterFor(4);
    EXPECT_TRUE(Write(m, file));
    ::close(live);
    EXPECT_EQ(test::SortedNames(dir.Path()), (std::vector<std::string>{".a.mp3.tagwrite-live0001", ".a.mp3.tagwrite-notmine", ".b.mp3.tagwrite-abcd1234",
                                               "a.mp3"}));
}

TEST(TagWriting, RewriteYieldsOncePerChunk) {
    // static so the capture-less lambda can reach it; it is reset because a static keeps its value
    // across runs.
    static int yields = 0;
    yields = 0;
    test::TempDir dir;
    const fs::path file = dir / "a.mp3";
    test::WriteFileBytes(file, kAudio + std::string(5 << 20, 'a'));
    const YieldHook previous = SetYieldHook([] { ++yields; });
    AudioMetaData m = WriterFor(4);
    EXPECT_TRUE(Write(m, file));
    SetYieldHook(previous);
    // With about 5 MiB copied, at least 5 yields means chunks of roughly 1 MiB or less. Fewer than
    // 40 yields means chunks of roughly 128 KiB or more.
    EXPECT_GE(yields, 5);
    EXPECT_LT(yields, 40);
}

TEST(TagWriting, FilesOfMoreThan2GiB) {
    test::TempDir dir;
    // The rewrite makes a second, non-sparse copy of the file.
    std::error_code ec;
    const fs::space_info space = fs::space(dir.Path(), ec);
    if (ec || space.available < (std::uint64_t{6} << 30)) GTEST_SKIP() << "needs 6 GiB free in the temporary folder";
    const fs::path file = dir / "big.mp3";
    // 2 GiB + 4096 goes beyond any 32-bit signed offset. resize_file leaves a sparse file, with
    // END as its last three bytes.
    const std::uint64_t size = (std::uint64_t{1} << 31) + 4096;
    {
        test::WriteFileBytes(file, kAudio);
        fs::resize_file(file, size - 3);
        std::FILE* out = std::fopen(file.c_str(), "ab");
        std::fputs("END", out);
        std::fclose(out);
    }
    AudioMetaData m = WriterFor(4);
    ASSERT_TRUE(Write(m, file));  // rewrite: the whole file behind a new tag
    // The 10-byte header and the 30-byte block now sit in front of every old byte.
    EXPECT_EQ(fs::file_size(file), 40 + size);
    std::unique_ptr<BinaryStream> in = BinaryStream::Open(file, false);
    EXPECT_EQ(in->Read(40 + kAudio.size()), test::TagHeader(4, 30) + kBlock24 + kAudio);
    in->SetPosition(40 + size - 3);
    EXPECT_EQ(in->Read(3), "END");
    in.reset();

    // A one-letter title shrinks the block below the 30 declared bytes, so this write fits in
    // place and the size stays 40 + size.
    m.Title = Text("H");
    ASSERT_TRUE(Write(m, file));  // in place
    EXPECT_EQ(fs::file_size(file), 40 + size);

    AudioMetaData v1(1, 1, 1);
    v1.Title = Text("Hi");
    // Bare audio again (its first bytes overwritten with a frame start), for an appended record.
    fs::resize_file(file, size);
    std::unique_ptr<BinaryStream> io = BinaryStream::Open(file, true);
    io->SetPosition(0);
    io->Write(kAudio);
    io.reset();
    ASSERT_TRUE(Write(v1, file));  // appended after 2 GiB
    EXPECT_EQ(fs::file_size(file), size + 128);
    in = BinaryStream::Open(file, false);
    in->SetPosition(size);
    // The record starts right at the old end, 2 GiB + 4096 bytes into the file.
    EXPECT_EQ(in->Read(128), Record("Hi"));
}

// The file has no tag, so this is a rewrite. It must succeed even though the name is already at
// the length limit, and must leave no other file behind.
TEST(TagWriting, FileWithTheLongestNameIsRewritten) {
    test::TempDir dir;
    const fs::path file = dir / (std::string(251, 'n') + ".mp3");  // 255 bytes, the longest a name may be
    test::WriteFileBytes(file, kAudio);
    AudioMetaData m = WriterFor(4);
    ASSERT_TRUE(Write(m, file));
    EXPECT_EQ(m.Error, 0);
    EXPECT_EQ(test::ReadFileBytes(file), test::TagHeader(4, 30) + kBlock24 + kAudio);
    EXPECT_EQ(test::SortedNames(dir.Path()), std::vector<std::string>({file.filename().string()}));
}

// The new size is reserved on a hard-linked file before its first byte is overwritten; when
// the disk lacks the room, nothing has changed.
TEST(TagWriting, HardLinkedFileReservesTheNewSizeFirst) {
    SeamGuard guard;
    const std::string before = OldTag(10) + kAudio;
    const std::string after = test::TagHeader(4, 30) + kBlock24 + kAudio;
    struct Case {
        const char* name;
        int fallocateError;  // 0: fallocate works
        bool written;
    };
    const Case cases[] = {
        {"room reserved", 0, true},
        {"disk full", ENOSPC, false},
        {"no fallocate on the file system", EOPNOTSUPP, true},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path file = dir / "a.mp3";
        test::WriteFileBytes(file, before);
        fs::create_hard_link(file, dir / "b.mp3");
        struct stat original {};
        ASSERT_EQ(::stat(file.c_str(), &original), 0);
        // Stays -1 until fallocate succeeds, then holds the end of the reserved range.
        auto reserved = std::make_shared<off_t>(-1);
        auto writtenUnreserved = std::make_shared<bool>(false);
        // Fails with the case's errno, or records offset + length and calls the real fallocate.
        BinaryStream::FallocateFunction = [&c, reserved](int fd, int mode, off_t offset, off_t length) {
            if (c.fallocateError != 0) {
                errno = c.fallocateError;
                return -1;
            }
            *reserved = offset + length;
            return ::fallocate(fd, mode, offset, length);
        };
        // Flags any write to the linked inode made while less than after.size() bytes (40 + 207 =
        // 247) has been reserved.
        BinaryStream::WriteFunction = [ino = original.st_ino, reserved, writtenUnreserved,
                                       size = after.size()](int fd, const void* data, std::size_t n, off_t offset) {
            if (InodeOf(fd) == ino && *reserved < static_cast<off_t>(size)) *writtenUnreserved = true;
            return ::pwrite(fd, data, n, offset);
        };
        AudioMetaData m = WriterFor(4);
        EXPECT_EQ(Write(m, file), c.written) << c.name;
        BinaryStream::WriteFunction = nullptr;
        BinaryStream::FallocateFunction = nullptr;
        EXPECT_EQ(m.Error, c.written ? 0 : 3) << c.name;
        EXPECT_EQ(m.ErrorNumber, c.written ? 0 : c.fallocateError) << c.name;
        // The order is checked only when fallocate works. With EOPNOTSUPP the write still succeeds
        // without a reservation, while ENOSPC fails with error 3 before any byte changes.
        if (c.fallocateError == 0) {
            EXPECT_FALSE(*writtenUnreserved) << c.name;
        }
        EXPECT_EQ(test::ReadFileBytes(file), c.written ? after : before) << c.name;
        EXPECT_EQ(test::ReadFileBytes(dir / "b.mp3"), c.written ? after : before) << c.name;
        EXPECT_TRUE(m.RecoveryCopy.empty()) << c.name;
        EXPECT_EQ(test::SortedNames(dir.Path()), std::vector<std::string>({"a.mp3", "b.mp3"})) << c.name;
    }
}

// What another process appends while a rewrite copies the file is kept: the rewrite gives up.
TEST(TagWriting, RewriteGivesUpWhenTheFileChangesMeanwhile) {
    SeamGuard guard;
    struct Case {
        const char* name;
        std::string before;
        int major;
        bool linked;
    };
    // The v1 case over a v2 head also rewrites the file, since the head must go.
    const Case cases[] = {
        {"v2 rewrite", OldTag(10) + kAudio, 2, false},
        {"v2 rewrite of a hard-linked file", OldTag(10) + kAudio, 2, true},
        {"v1 over a v2 head", OldTag(50) + kAudio, 1, false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path file = dir / "a.mp3";
        test::WriteFileBytes(file, c.before);
        if (c.linked) fs::create_hard_link(file, dir / "b.mp3");
        struct stat original {};
        ASSERT_EQ(::stat(file.c_str(), &original), 0);
        // The first write into the temporary copy lets another writer append to the file.
        auto appended = std::make_shared<bool>(false);
        // The first write to a descriptor other than the original inode, the temporary copy, first
        // appends 11 bytes through a separate descriptor and then performs its own write.
        BinaryStream::WriteFunction = [ino = original.st_ino, appended, file](int fd, const void* data, std::size_t n,
                                                                            off_t offset) -> ssize_t {
            if (InodeOf(fd) != ino && !*appended) {
                *appended = true;
                const int other = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                if (other < 0 || ::write(other, "more frames", 11) != 11) return -1;
                ::close(other);
            }
            return ::pwrite(fd, data, n, offset);
        };
        AudioMetaData m = c.major == 2 ? WriterFor(4) : AudioMetaData(1, 1, 1);
        EXPECT_FALSE(Write(m, file)) << c.name;
        BinaryStream::WriteFunction = nullptr;
        EXPECT_TRUE(*appended) << c.name;
        EXPECT_EQ(m.Error, 3) << c.name;
        EXPECT_EQ(m.ErrorNumber, 0) << c.name;  // no system error: the rewrite gave up
        // The appended bytes survive and nothing else changes: the rewrite saw that the file had
        // grown and dropped its copy.
        EXPECT_EQ(test::ReadFileBytes(file), c.before + "more frames") << c.name;
        EXPECT_TRUE(m.RecoveryCopy.empty()) << c.name;
        EXPECT_EQ(test::SortedNames(dir.Path()), c.linked ? std::vector<std::string>({"a.mp3", "b.mp3"})
                                              : std::vector<std::string>({"a.mp3"}))
            << c.name;
    }
}
