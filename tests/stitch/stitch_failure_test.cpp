// The wording of a failed stitch: each reason users meet, on the output and on a source, and
// which file an exception names.
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "runtime/runtime_exception.h"
#include "stitch/stitch_failure.h"

namespace {

using StitchFailure::File;

// Used for any failure that names no file or carries no reason the wording covers.
constexpr const char* kGeneral = "Stitching stopped on an error; the message log window shows what went wrong.";

// EACCES and EPERM share one wording, and so do ENOENT and ENOTDIR. An errno without its own
// wording, such as EISDIR or EINVAL, adds the system's text in parentheses, and 0 ends the
// sentence with no reason.
TEST(StitchFailure, EachReasonInPlainWords) {
    struct Row {
        File file;
        int errorNumber;
        const char* explanation;
    };
    const Row rows[] = {
        {File::Output, ENOSPC, "Stitching stopped: there is no space left on the disk for \u201CJoined.mp3\u201D."},
        {File::Output, EDQUOT, "Stitching stopped: your disk quota leaves no room for \u201CJoined.mp3\u201D."},
        {File::Output, EFBIG, "Stitching stopped: \u201CJoined.mp3\u201D would grow larger than the disk allows for one file."},
        {File::Output, EACCES, "Stitching stopped: Korvane may not write in the folder of \u201CJoined.mp3\u201D."},
        {File::Output, EPERM, "Stitching stopped: Korvane may not write in the folder of \u201CJoined.mp3\u201D."},
        {File::Output, EROFS, "Stitching stopped: the disk of \u201CJoined.mp3\u201D can only be read, not written."},
        {File::Output, ENOENT, "Stitching stopped: the folder for \u201CJoined.mp3\u201D cannot be found."},
        {File::Output, ENOTDIR, "Stitching stopped: the folder for \u201CJoined.mp3\u201D cannot be found."},
        {File::Output, EIO, "Stitching stopped: the disk failed while writing \u201CJoined.mp3\u201D."},
        {File::Output, EISDIR, "Stitching stopped: \u201CJoined.mp3\u201D could not be written (Is a directory)."},
        {File::Output, 0, "Stitching stopped: \u201CJoined.mp3\u201D could not be written."},
        {File::Source, ENOENT, "Stitching stopped: \u201CJoined.mp3\u201D can no longer be read."},
        {File::Source, EACCES, "Stitching stopped: Korvane may not read \u201CJoined.mp3\u201D."},
        {File::Source, EIO, "Stitching stopped: the disk failed while reading \u201CJoined.mp3\u201D."},
        {File::Source, ENODATA, "Stitching stopped: \u201CJoined.mp3\u201D became shorter while it was being read."},
        {File::Source, EINVAL, "Stitching stopped: \u201CJoined.mp3\u201D could not be read (Invalid argument)."},
        {File::Source, 0, "Stitching stopped: \u201CJoined.mp3\u201D could not be read."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StitchFailure::Explanation(row.file, "Joined.mp3", row.errorNumber), row.explanation) << row.errorNumber;
}

TEST(StitchFailure, TheExceptionNamesASourceOrTheOutput) {
    const std::filesystem::path output = "/music/Joined.mp3";
    const std::vector<std::filesystem::path> sources = {"/music/01 Chapter.mp3", "/music/03 Chapter.mp3"};
    // Wraps each exception in an exception_ptr, the form in which a run's failure reaches
    // Explanation.
    auto explain = [&](auto exception) { return StitchFailure::Explanation(std::make_exception_ptr(exception), output, sources); };
    // The exception's path matches the second source, so the source wording names that source's
    // file name.
    EXPECT_EQ(explain(IOException("opening", "/music/03 Chapter.mp3", ENOENT)),
              "Stitching stopped: \u201C03 Chapter.mp3\u201D can no longer be read.");
    // Any other file is the output's, named as the user chose it (the join may name the file a
    // link points to, or the tag step the file's hidden temporary name).
    EXPECT_EQ(explain(IOException("writing", "/elsewhere/target.mp3", ENOSPC)),
              "Stitching stopped: there is no space left on the disk for \u201CJoined.mp3\u201D.");
    // An IOException without a path, an exception of another type and a null exception_ptr all
    // fall back to kGeneral.
    EXPECT_EQ(explain(IOException("a failure without a file")), kGeneral);
    EXPECT_EQ(explain(NilObjectException("source 2")), kGeneral);
    EXPECT_EQ(explain(std::runtime_error("foreign")), kGeneral);
    EXPECT_EQ(StitchFailure::Explanation(nullptr, output, sources), kGeneral);
}

}  // namespace
