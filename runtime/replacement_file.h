// Files written beside another one and then renamed over it, so that it is replaced whole or not at all.
#pragma once

#include <filesystem>
#include <string_view>
#include <sys/types.h>

// Creates a new empty file in target's folder named "." + the first 64 bytes of target's name +
// marker + eight random letters and digits: hidden, and within the system's limit of 255 bytes
// for a name however long target's is. It is created exclusively (never an existing file, never
// through a link) with mode less the umask, and opened read-write. Returns the descriptor and sets
// created to the file's path; -1 on failure.
int CreateReplacementFile(const std::filesystem::path& target, std::string_view marker, mode_t mode,
                          std::filesystem::path& created);

// Flushes the folder's entries to the disk, so that a rename in it outlasts a crash.
void SyncFolder(const std::filesystem::path& folder);
