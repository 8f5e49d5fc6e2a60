// The wording of a failed stitch for the errors users meet.
#include "stitch/stitch_failure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/runtime_exception.h"

namespace StitchFailure {

namespace {

constexpr const char* kStopped = "Stitching stopped: ";

// Puts the name between the same two byte sequences that the command's other texts place around
// file names.
std::string Quoted(const std::string& name) { return "\xE2\x80\x9C" + name + "\xE2\x80\x9D"; }

// Turns the errno of a failed write into a sentence ending in a full stop. For example, ENOSPC for
// “a.mp3” gives "there is no space left on the disk for “a.mp3”.", and an unlisted number adds
// strerror's wording in parentheses.
std::string OutputReason(const std::string& file, int errorNumber) {
    switch (errorNumber) {
        case ENOSPC: return "there is no space left on the disk for " + file + ".";
        case EDQUOT: return "your disk quota leaves no room for " + file + ".";
        case EFBIG: return file + " would grow larger than the disk allows for one file.";
        case EACCES:
        case EPERM: return "Korvane may not write in the folder of " + file + ".";
        case EROFS: return "the disk of " + file + " can only be read, not written.";
        case ENOENT:
        case ENOTDIR: return "the folder for " + file + " cannot be found.";
        case EIO: return "the disk failed while writing " + file + ".";
        case 0: return file + " could not be written.";
        default: return file + " could not be written (" + std::strerror(errorNumber) + ").";
    }
}

std::string SourceReason(const std::string& file, int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
        case ENOTDIR: return file + " can no longer be read.";
        case EACCES:
        case EPERM: return "Korvane may not read " + file + ".";
        case EIO: return "the disk failed while reading " + file + ".";
        // The join throws ENODATA itself when a read returns fewer bytes than asked for.
        case ENODATA: return file + " became shorter while it was being read.";
        case 0: return file + " could not be read.";
        default: return file + " could not be read (" + std::strerror(errorNumber) + ").";
    }
}

}  // namespace

std::string Explanation(File file, const std::string& name, int errorNumber) {
    // The reason follows the prefix directly, which is why most reasons begin in lower case.
    return kStopped + (file == File::Output ? OutputReason(Quoted(name), errorNumber) : SourceReason(Quoted(name), errorNumber));
}

std::string Explanation(std::exception_ptr failure, const std::filesystem::path& output,
                        const std::vector<std::filesystem::path>& sources) {
    try {
        // A null failure skips the rethrow and falls through to the general text.
        if (failure) std::rethrow_exception(failure);
    } catch (const IOException& e) {
        // An IOException without a path also gets the general text.
        if (!e.Path().empty()) {
            // Matched by exact path equality. Any other path, including the hidden temporary
            // file's, is reported under the output's file name.
            if (std::find(sources.begin(), sources.end(), e.Path()) != sources.end())
                return Explanation(File::Source, e.Path().filename().string(), e.ErrorNumber());
            return Explanation(File::Output, output.filename().string(), e.ErrorNumber());
        }
    } catch (...) {
    }
    // Also reached for every exception that is not an IOException, which catch (...) absorbs.
    return "Stitching stopped on an error; the message log window shows what went wrong.";
}

}  // namespace StitchFailure
