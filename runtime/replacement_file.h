// Files written beside another one and then renamed over it, so that it is replaced whole or not at all.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

// "." + the first 64 bytes of target's name + marker: what the names of target's replacement
// files begin with. A name that is valid UTF-8 is cut before a character that straddles byte 64,
// so that the result stays valid UTF-8; any other is cut at byte 64.
std::string ReplacementPrefix(const std::filesystem::path& target, std::string_view marker);

// Creates a new empty file in target's folder named ReplacementPrefix(target, marker) + eight
// random letters and digits: hidden, and within the system's limit of 255 bytes for a name
// however long target's is. It is created exclusively (never an existing file, never through a
// link) with mode less the umask, and opened read-write. The file is locked (an exclusive flock)
// as long as the descriptor or a copy of it is open: the mark of a live run, whose files
// RemoveAbandonedReplacementFiles never removes. Returns the descriptor and sets created to the
// file's path; -1 on failure.
int CreateReplacementFile(const std::filesystem::path& target, std::string_view marker, mode_t mode,
                          std::filesystem::path& created);

// Whether name is one that CreateReplacementFile(target, marker) makes: ReplacementPrefix(target,
// marker) and exactly eight letters and digits.
bool IsReplacementName(std::string_view name, const std::filesystem::path& target, std::string_view marker);
// Whether name is one that CreateReplacementFile(file, outerMarker) makes for a file that
// CreateReplacementFile(target, innerMarker) made: a copy of a replacement file.
bool IsReplacementOfReplacementName(std::string_view name, const std::filesystem::path& target, std::string_view innerMarker,
                                    std::string_view outerMarker);

// Opens the regular file that path names (read-only, never through a link) and locks it as
// CreateReplacementFile does, provided nobody else holds it and path still names it once it is
// locked. Returns the descriptor; -1 with errno set otherwise (ENOENT: it is gone; EWOULDBLOCK:
// someone holds it).
int LockReplacementFile(const std::filesystem::path& path);

// Whether the file that path names is the one open on fd (a link is not followed).
bool NamesHeldFile(const std::filesystem::path& path, int fd);

// Removes the replacement files in folder that a run left behind (a run ended by SIGKILL, a
// crash or a power cut): regular files whose names isOurs accepts (names that the program
// makes, see IsReplacementName) and that nobody holds locked. Files of a live run, in this
// process or another, are never touched. Returns how many were removed.
int RemoveAbandonedReplacementFiles(const std::filesystem::path& folder,
                                    const std::function<bool(std::string_view name)>& isOurs);

// Flushes the folder's entries to the disk, so that a rename in it outlasts a crash.
void SyncFolder(const std::filesystem::path& folder);
