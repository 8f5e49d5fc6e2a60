// What stopped a failed stitch, in the program's own words for the user: the reason and the file.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace StitchFailure {

// The file a stitch stopped on: the new file (output) or one of the files to be stitched.
enum class File { Output, Source };

// "Stitching stopped: " and the reason for the system's errno, naming the file by name.
std::string Explanation(File file, const std::string& name, int errorNumber);

// For the exception that ended a run: an IOException on one of sources names that source, any
// other IOException the output (by the name the user chose); nullptr and other exceptions give
// the general text that points to the message log.
std::string Explanation(std::exception_ptr failure, const std::filesystem::path& output,
                        const std::vector<std::filesystem::path>& sources);

}  // namespace StitchFailure
