// The update-check marker "KR2xUpdateCheck": its creation date times the automatic check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "runtime/folder_item.h"

namespace UpdateMarker {

inline constexpr const char* kName = "KR2xUpdateCheck";
inline constexpr const char* kContent = "UpdateCheck";  // no line end
// One day; a distance of exactly one day, either way, is due.
inline constexpr std::int64_t kCheckInterval = 86400;

// Seconds since the epoch. The file's birth time where the file system keeps one, else its
// modification time (the marker is never written after it is created).
// NilObjectException when the file cannot be queried.
std::int64_t CreationDate(const std::filesystem::path& file);
// The current time in seconds since the epoch.
std::int64_t Now();

// Test seams: "now" and a file's creation date (a birth time cannot be set from outside).
// Empty uses the system clock and the file system.
extern std::function<std::int64_t()> NowOverride;
extern std::function<std::int64_t(const std::filesystem::path&)> CreationDateOverride;

// Creates the marker with its content. NilObjectException when it cannot be created or written.
void Create(const FolderItem& marker);
// Deletes the marker and creates it anew, so its creation date becomes now.
// NilObjectException when it cannot be deleted or created.
void Renew(const FolderItem& marker);

// Whether a check is due: always on request, automatically when now and the marker's
// creation date lie a day or more apart.
bool CheckDue(bool automatic, std::int64_t now, std::int64_t created);

}  // namespace UpdateMarker
