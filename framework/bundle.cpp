// Bundle paths and special folders.
#include "framework/bundle.h"

#include <atomic>
#include <chrono>
#include <unistd.h>

#include "runtime/special_folders.h"

namespace {
// An empty path means no override, so ExecutableFile reads the real executable.
std::filesystem::path& ExecutableOverride() {
    static std::filesystem::path path;
    return path;
}

bool InBundle(const std::filesystem::path& executable) {
    const auto macos = executable.parent_path();
    // Checks the executable's last two folders: for /Apps/Korvane.app/Contents/MacOS/korvane the
    // parent is MacOS and its parent Contents, so the result is true.
    return macos.filename() == "MacOS" && macos.parent_path().filename() == "Contents";
}
}  // namespace

namespace Bundle {

std::filesystem::path ExecutableFile() {
    if (!ExecutableOverride().empty()) return ExecutableOverride();
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running program; if it cannot be read the result is
    // an empty path.
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

void SetExecutableFileForTesting(const std::filesystem::path& path) { ExecutableOverride() = path; }

std::filesystem::path ResourcesFolder() {
    const auto executable = ExecutableFile();
    if (!InBundle(executable)) return {};
    return executable.parent_path().parent_path() / "Resources";
}

std::filesystem::path ApplicationFolder() {
    const auto executable = ExecutableFile();
    // Four parents climb from the executable through MacOS, Contents and the .app folder:
    // /Apps/Korvane.app/Contents/MacOS/korvane gives /Apps.
    if (InBundle(executable)) return executable.parent_path().parent_path().parent_path().parent_path();
    return executable.parent_path();
}

FolderItem GetFolderItem(const std::string& name) { return FolderItem(ApplicationFolder() / name); }

}  // namespace Bundle

namespace SpecialFolders {
FolderItem Desktop() { return FolderItem(SpecialFolder::Desktop()); }
FolderItem Music() { return FolderItem(SpecialFolder::Music()); }
FolderItem Preferences() { return FolderItem(SpecialFolder::ConfigHome()); }
FolderItem Temporary() { return FolderItem(SpecialFolder::Temporary()); }

FolderItem GetTemporaryFolderItem() {
    // The atomic counter makes two names made in the same clock tick differ, even on different
    // threads; the process id separates programs running at once.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = "korvane-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
                             std::to_string(counter++) + ".tmp";
    return FolderItem(SpecialFolder::Temporary() / name);
}
}  // namespace SpecialFolders
