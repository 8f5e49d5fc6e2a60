// Replacement files: their lock, which lasts while any copy of the descriptor is open (in this
// process or a child), and the removal of abandoned ones, which touches nothing else.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/replacement_file.h"
#include "runtime/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Whether another open file description of path can take the lock.
bool Lockable(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

// Names of a join into target's temporary files and of a tag writer's copies of them.
std::function<bool(std::string_view)> JoinsOf(const fs::path& target) {
    return [target](std::string_view name) {
        return IsReplacementName(name, target, ".stitch-") || IsReplacementOfReplacementName(name, target, ".stitch-", ".tagwrite-");
    };
}

TEST(ReplacementFile, IsNamedBesideItsTargetAndLockedWhileADescriptorIsOpen) {
    test::TempDir dir;
    fs::path created;
    const int fd = CreateReplacementFile(dir / "song.mp3", ".stitch-", 0600, created);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(created.parent_path(), dir.Path());
    const std::string prefix = ".song.mp3.stitch-";
    EXPECT_EQ(ReplacementPrefix(dir / "song.mp3", ".stitch-"), prefix);
    EXPECT_TRUE(created.filename().string().starts_with(prefix));
    EXPECT_EQ(created.filename().string().size(), prefix.size() + 8);
    EXPECT_FALSE(Lockable(created));
    EXPECT_EQ(LockReplacementFile(created), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);

    // A copy of the descriptor keeps the lock.
    const int copy = ::dup(fd);
    ::close(fd);
    EXPECT_FALSE(Lockable(created));
    ::close(copy);
    EXPECT_TRUE(Lockable(created));
    const int relocked = LockReplacementFile(created);
    ASSERT_GE(relocked, 0);
    EXPECT_FALSE(Lockable(created));
    ::close(relocked);

    EXPECT_EQ(LockReplacementFile(dir / "gone"), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(ReplacementFile, RemovingAbandonedFilesTakesOnlyUnheldRegularFilesOfItsNames) {
    enum class Kind { Unheld, Held, Folder, Link, Fifo };
    struct Row {
        const char* name;
        Kind kind;
        bool removed;
    };
    const Row rows[] = {
        {".out.mp3.stitch-abcd1234", Kind::Unheld, true},
        {"..out.mp3.stitch-zzzzzzzz.tagwrite-0a1b2c3d", Kind::Unheld, true},
        {".out.mp3.stitch-held0000", Kind::Held, false},
        {".out.mp3.stitch-folder00", Kind::Folder, false},
        {".out.mp3.stitch-link0000", Kind::Link, false},
        {".out.mp3.stitch-fifo0000", Kind::Fifo, false},
        // Not a replacement file's name: no eight letters and digits at the end, or another prefix.
        {".out.mp3.stitch-notes", Kind::Unheld, false},
        {".out.mp3.stitch-abcd1234.old", Kind::Unheld, false},
        {".out.mp3.stitch-notes-abcd1234", Kind::Unheld, false},
        {".out.mp3.stitch-ABCD1234", Kind::Unheld, false},
        {".other.mp3.stitch-abcd1234", Kind::Unheld, false},
        {"out.mp3.stitch-abcd1234", Kind::Unheld, false},
        {"out.mp3", Kind::Unheld, false},
    };
    test::TempDir dir;
    test::TempDir elsewhere;
    test::WriteFileBytes(elsewhere / "target", "a link's target");
    std::vector<int> held;
    for (const Row& row : rows) {
        const fs::path path = dir / row.name;
        switch (row.kind) {
            case Kind::Unheld: test::WriteFileBytes(path, row.name); break;
            case Kind::Held: {
                test::WriteFileBytes(path, row.name);
                const int fd = LockReplacementFile(path);
                ASSERT_GE(fd, 0);
                held.push_back(fd);
                break;
            }
            case Kind::Folder: fs::create_directory(path); break;
            case Kind::Link: fs::create_symlink(elsewhere / "target", path); break;
            case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        }
    }
    EXPECT_EQ(RemoveAbandonedReplacementFiles(dir.Path(), JoinsOf("out.mp3")), 2);
    for (const Row& row : rows) EXPECT_EQ(!fs::exists(fs::symlink_status(dir / row.name)), row.removed) << row.name;
    EXPECT_TRUE(fs::exists(elsewhere / "target"));

    // Once its holder lets go, a held file is abandoned too.
    for (const int fd : held) ::close(fd);
    EXPECT_EQ(RemoveAbandonedReplacementFiles(dir.Path(), JoinsOf("out.mp3")), 1);
    EXPECT_FALSE(fs::exists(dir / ".out.mp3.stitch-held0000"));
    EXPECT_EQ(RemoveAbandonedReplacementFiles(dir / "missing", JoinsOf("out.mp3")), 0);
}

// Only the names that CreateReplacementFile makes match, however long the target's name: a long
// name is cut to at most 64 bytes (before a character that straddles byte 64 when the name is
// valid UTF-8), and a copy of a replacement file keeps as much of that file's name.
TEST(ReplacementFile, NamesMatchOnlyWhatCreateReplacementFileMakes) {
    const std::string japanese = "長いタイトルの日本語のオーディオブック第一巻から第三巻まで.mp3";  // 3-byte characters
    struct Row {
        std::string name;
        std::size_t kept;  // bytes of it that a replacement name keeps
    };
    const Row rows[] = {
        {std::string(7, 'n'), 7},
        {std::string(50, 'n'), 50},
        {std::string(55, 'n'), 55},
        {std::string(56, 'n'), 56},
        {std::string(62, 'n'), 62},
        {std::string(63, 'n'), 63},
        {std::string(64, 'n'), 64},
        {std::string(65, 'n'), 64},
        {std::string(100, 'n'), 64},
        {std::string(200, 'n'), 64},
        {japanese, 63},
        {"短い名前.mp3", 16},
        {std::string(63, 'n') + "λ.mp3", 63},                // a 2-byte character over byte 64
        {std::string(62, 'n') + "λλ.mp3", 64},               // ... and one ending exactly there
        {std::string(61, 'n') + "ΩΩ.mp3", 63},
        {std::string(62, 'n') + "音.mp3", 62},               // a 3-byte character from byte 63
        {std::string(63, 'n') + "音.mp3", 63},               // ... from byte 64
        {std::string(61, 'n') + "🎵🎵.mp3", 61},             // 4-byte characters, one over byte 64
        {std::string(60, 'n') + "🎵🎵.mp3", 64},             // ... and one ending exactly there
        {std::string(63, 'n') + "\xC3\x28" + std::string(20, 'n'), 64},  // not valid UTF-8: cut at byte 64
        {std::string(62, 'n') + "音" + "\xFF", 64},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(test::HexOf(row.name));
        test::TempDir dir;
        const fs::path target = dir / row.name;
        fs::path made, copy;
        const int fd = CreateReplacementFile(target, ".stitch-", 0600, made);
        ASSERT_GE(fd, 0);
        const int copyFd = CreateReplacementFile(made, ".tagwrite-", 0600, copy);
        ASSERT_GE(copyFd, 0);
        const std::string madeName = made.filename().string(), copyName = copy.filename().string();
        EXPECT_LE(copyName.size(), 255u);
        EXPECT_EQ(madeName.substr(0, 1 + row.kept + 8), "." + row.name.substr(0, row.kept) + ".stitch-");
        EXPECT_EQ(madeName.size(), 1 + row.kept + 8 + 8);
        if (IsValidUTF8(row.name)) {
            EXPECT_TRUE(IsValidUTF8(madeName));
            EXPECT_TRUE(IsValidUTF8(copyName));
        }
        EXPECT_TRUE(IsReplacementName(madeName, target, ".stitch-"));
        EXPECT_FALSE(IsReplacementOfReplacementName(madeName, target, ".stitch-", ".tagwrite-"));
        EXPECT_TRUE(IsReplacementOfReplacementName(copyName, target, ".stitch-", ".tagwrite-"));
        EXPECT_FALSE(IsReplacementName(copyName, target, ".stitch-"));
        EXPECT_TRUE(IsReplacementName(copyName, made, ".tagwrite-"));
        EXPECT_EQ(RemoveAbandonedReplacementFiles(dir.Path(), JoinsOf(target)), 0);  // both held

        // A user's hidden files that share the beginning of these names, and names cut otherwise.
        const std::string kept = ReplacementPrefix(made, "");
        std::vector<std::string> lookAlikes{kept + "userfile", kept + "notes.txt", ReplacementPrefix(target, "") + "abcd1234",
                                            madeName + "x", madeName.substr(0, madeName.size() - 1) + "-", copyName + "0",
                                            "." + kept + ".tagwrite-abcd1234",
                                            kept.substr(0, kept.size() - 1) + ".tagwrite-abcd1234"};
        for (const std::size_t bytes : {row.kept - 1, row.kept + 1})
            if (bytes <= row.name.size()) lookAlikes.push_back("." + row.name.substr(0, bytes) + ".stitch-abcd1234");
        for (const std::string& name : lookAlikes) {
            EXPECT_FALSE(IsReplacementName(name, target, ".stitch-")) << test::HexOf(name);
            EXPECT_FALSE(IsReplacementOfReplacementName(name, target, ".stitch-", ".tagwrite-")) << test::HexOf(name);
        }
        ::close(copyFd);
        ::close(fd);
        // Once let go, both are abandoned and removed.
        EXPECT_EQ(RemoveAbandonedReplacementFiles(dir.Path(), JoinsOf(target)), 2);
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}

TEST(ReplacementFile, AFileHeldByAnotherProcessStays) {
    test::TempDir dir;
    fs::path created;
    const int fd = CreateReplacementFile(dir / "out.mp3", ".stitch-", 0600, created);
    ASSERT_GE(fd, 0);
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds the inherited descriptor until the pipe is closed.
        ::close(release[1]);
        char byte;
        while (::read(release[0], &byte, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(release[0]);
    ::close(fd);
    EXPECT_EQ(RemoveAbandonedReplacementFiles(dir.Path(), JoinsOf("out.mp3")), 0);
    EXPECT_TRUE(fs::exists(created));
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(RemoveAbandonedReplacementFiles(dir.Path(), JoinsOf("out.mp3")), 1);
    EXPECT_FALSE(fs::exists(created));
}

}  // namespace
