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
// name is cut to 64 bytes, and a copy of a replacement file keeps 64 bytes of that file's name.
TEST(ReplacementFile, NamesMatchOnlyWhatCreateReplacementFileMakes) {
    for (const std::size_t length : {7u, 50u, 55u, 56u, 62u, 63u, 64u, 65u, 100u, 200u}) {
        SCOPED_TRACE(length);
        test::TempDir dir;
        const fs::path target = dir / std::string(length, 'n');
        fs::path made, copy;
        const int fd = CreateReplacementFile(target, ".stitch-", 0600, made);
        ASSERT_GE(fd, 0);
        const int copyFd = CreateReplacementFile(made, ".tagwrite-", 0600, copy);
        ASSERT_GE(copyFd, 0);
        const std::string madeName = made.filename().string(), copyName = copy.filename().string();
        EXPECT_LE(copyName.size(), 255u);
        EXPECT_TRUE(IsReplacementName(madeName, target, ".stitch-"));
        EXPECT_FALSE(IsReplacementOfReplacementName(madeName, target, ".stitch-", ".tagwrite-"));
        EXPECT_TRUE(IsReplacementOfReplacementName(copyName, target, ".stitch-", ".tagwrite-"));
        EXPECT_FALSE(IsReplacementName(copyName, target, ".stitch-"));
        EXPECT_TRUE(IsReplacementName(copyName, made, ".tagwrite-"));

        // A user's hidden files that share the beginning of these names.
        const std::string kept = ReplacementPrefix(made, "");
        for (const std::string& name : {kept + "userfile", kept + "notes.txt", ReplacementPrefix(target, "") + "abcd1234",
                                        madeName + "x", madeName.substr(0, madeName.size() - 1) + "-", copyName + "0",
                                        "." + kept + ".tagwrite-abcd1234", kept.substr(0, kept.size() - 1) + ".tagwrite-abcd1234"}) {
            EXPECT_FALSE(IsReplacementName(name, target, ".stitch-")) << name;
            EXPECT_FALSE(IsReplacementOfReplacementName(name, target, ".stitch-", ".tagwrite-")) << name;
        }
        ::close(copyFd);
        ::close(fd);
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
