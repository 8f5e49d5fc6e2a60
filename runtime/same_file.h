// Whether two names lead to one file.
#pragma once

#include <sys/stat.h>

// The same device and inode: one file, whatever names or links led to it.
inline bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
