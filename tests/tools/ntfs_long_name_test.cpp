// A long Japanese file name on a real NTFS volume (ntfs-3g in a sparse image file): the join's
// temporary file and the tag rewrite's copy keep a part of that name, and NTFS, which stores
// names as UTF-16, refuses a part that ends inside a character. Skipped where no volume can be
// made and mounted (no ntfs-3g, no /dev/fuse, no permission).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "metadata/audio_metadata.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMkntfs = "/sbin/mkntfs";
constexpr const char* kNtfs3g = "/bin/ntfs-3g";

// 29 characters of three bytes each: a kept 64 bytes end inside the 22nd.
const std::string kName = "長いタイトルの日本語のオーディオブック第一巻から第三巻まで.mp3";

// Runs command with both its output streams into log; returns its exit status, the output in text.
int RunLogged(const std::string& command, const fs::path& log, std::string& text) {
    const int status = test::Run(command + " >" + test::ShellQuote(log.string()) + " 2>&1");
    text = test::ReadFileBytes(log);
    return status;
}

// A fresh NTFS volume in a sparse image file in dir, mounted on a folder beside it until destroyed.
class NtfsVolume {
public:
    explicit NtfsVolume(const test::TempDir& dir)
        : image_(dir / "volume.img"), folder_(dir / "volume"), log_(dir / "volume.log") {}
    ~NtfsVolume() { Unmount(); }
    NtfsVolume(const NtfsVolume&) = delete;
    NtfsVolume& operator=(const NtfsVolume&) = delete;

    // Empty once mounted; otherwise why it could not be.
    std::string Mount() {
        if (::access(kMkntfs, X_OK) != 0 || ::access(kNtfs3g, X_OK) != 0) return "mkntfs or ntfs-3g missing (package ntfs-3g)";
        if (::access("/dev/fuse", R_OK | W_OK) != 0) return std::string("/dev/fuse: ") + std::strerror(errno);
        test::WriteFileBytes(image_, "");
        fs::resize_file(image_, std::uintmax_t{32} << 20);
        fs::create_directory(folder_);
        std::string output;
        if (RunLogged(std::string(kMkntfs) + " -F -q -f " + test::ShellQuote(image_.string()), log_, output) != 0)
            return "mkntfs failed: " + output;
        const int status = RunLogged(std::string(kNtfs3g) + " " + test::ShellQuote(image_.string()) + " " +
                                         test::ShellQuote(folder_.string()),
                                     log_, output);
        mounted_ = Mounted();
        if (status != 0 || !mounted_) return "ntfs-3g could not mount the volume: " + output;
        return "";
    }
    const fs::path& Folder() const { return folder_; }

private:
    // Whether a file system other than the one of its parent is mounted on the folder.
    bool Mounted() const {
        struct stat folder {}, parent {};
        return ::stat(folder_.c_str(), &folder) == 0 && ::stat(folder_.parent_path().c_str(), &parent) == 0 &&
               folder.st_dev != parent.st_dev;
    }
    void Unmount() {
        if (!mounted_) return;
        const std::string quoted = test::ShellQuote(folder_.string());
        // umount as root, fusermount for a user; lazily as a last resort, so that no mount outlives the test.
        for (const std::string command : {"umount ", "fusermount3 -u ", "fusermount -u ", "umount -l "}) {
            test::Run(command + quoted + " >/dev/null 2>&1");
            if (!Mounted()) break;
        }
        mounted_ = false;
    }

    fs::path image_, folder_, log_;
    bool mounted_ = false;
};

TEST(NtfsLongName, AJoinAndATagRewriteIntoALongJapaneseNameLeaveTheFileAlone) {
    test::TempDir dir;
    NtfsVolume volume(dir);
    if (const std::string why = volume.Mount(); !why.empty()) GTEST_SKIP() << "no NTFS volume: " << why;

    const fs::path folder = volume.Folder() / "books";
    fs::create_directory(folder);
    const fs::path output = folder / kName;
    const std::string first = test::ReadFileBytes(test::MakeMp3(dir / "first.mp3", 1.0));
    const std::string second = test::ReadFileBytes(test::MakeMp3(dir / "second.mp3", 1.5));

    std::string errors;
    const int status = RunLogged(test::ShellQuote(KORVANE_STITCHFILES) + " " + test::ShellQuote(output.string()) + " " +
                                     test::ShellQuote((dir / "first.mp3").string()) + " " +
                                     test::ShellQuote((dir / "second.mp3").string()),
                                 dir / "stitchfiles.log", errors);
    ASSERT_EQ(status, 0) << errors;
    ASSERT_TRUE(fs::exists(output));
    EXPECT_EQ(fs::file_size(output), first.size() + second.size());
    const std::string joined = test::ReadFileBytes(output);
    EXPECT_EQ(test::SortedNames(folder), std::vector<std::string>{kName});

    // The file has no tag, so the tag goes in front of the audio: a rewrite through a copy.
    AudioMetaData written(AudioMetaData::kKindID3, 2, 4);
    written.Title = Text("長いタイトル 第一巻から第三巻まで");
    std::string comment;
    while (comment.size() < 60000) comment += "朗読：第一巻から第三巻まで。";
    written.Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(Text(comment), Text("jpn"), Text("")));
    FolderItem file(output);
    ASSERT_TRUE(written.WriteTo(&file)) << "error " << written.Error << ": " << std::strerror(written.ErrorNumber);
    EXPECT_TRUE(written.RecoveryCopy.empty()) << written.RecoveryCopy;

    AudioMetaData read(nullptr, false);
    read.Read(&file, false);
    EXPECT_EQ(read.TagVersion(), "2.4.0");
    EXPECT_EQ(read.Title.ToUTF8(), written.Title.ToUTF8());
    ASSERT_EQ(read.Comments.size(), 1u);
    EXPECT_TRUE(read.Comments[0]->value.ToUTF8() == comment);
    EXPECT_TRUE(test::AfterID3v2Tag(test::ReadFileBytes(output)) == joined) << "the audio after the tag changed";
    EXPECT_EQ(test::SortedNames(folder), std::vector<std::string>{kName}) << "something left beside the file";
}

}  // namespace
