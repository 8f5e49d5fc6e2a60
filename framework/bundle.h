// The application bundle: Korvane.app/Contents/MacOS/korvane beside Korvane.app/Contents/Resources.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/folder_item.h"

namespace Bundle {
// The running executable (/proc/self/exe unless a test set another).
std::filesystem::path ExecutableFile();
// Test seam: pretends the executable lies at path; empty restores the real one.
void SetExecutableFileForTesting(const std::filesystem::path& path);
// Contents/Resources of the bundle that holds the executable; empty when the executable does
// not lie in Contents/MacOS.
std::filesystem::path ResourcesFolder();
// The folder that holds the application: the bundle's parent folder, or the executable's folder
// when it lies in no bundle.
std::filesystem::path ApplicationFolder();
// The item of that bare name in the folder that holds the application.
FolderItem GetFolderItem(const std::string& name);
}  // namespace Bundle

namespace SpecialFolders {
FolderItem Desktop();
FolderItem Music();
// The user's Preferences folder (the XDG config home).
FolderItem Preferences();
FolderItem Temporary();
// A new file name in the temporary folder (the file is not created).
FolderItem GetTemporaryFolderItem();
}  // namespace SpecialFolders
