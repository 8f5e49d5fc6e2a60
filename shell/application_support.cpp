// The application-support folder in the XDG data home.
#include "shell/application_support.h"

#include <filesystem>
#include <system_error>

#include "runtime/special_folders.h"
#include "shell/debug_globals.h"

namespace modApplicationSupport {

std::unique_ptr<FolderItem> UserApplicationSupport() {
    try {
        const std::filesystem::path dataHome = SpecialFolder::DataHome();
        if (dataHome.empty()) return nullptr;
        // A fresh account may have no ~/.local/share yet; creation errors are deliberately ignored.
        std::error_code ignored;
        if (!std::filesystem::exists(dataHome, ignored)) std::filesystem::create_directories(dataHome, ignored);
        auto folder = std::make_unique<FolderItem>(dataHome / "Quorvex");
        if (!folder->Exists()) std::filesystem::create_directory(folder->Path(), ignored);
        return folder;
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "modApplicationSupport.Methods.UserApplicationSupport");
    }
    return nullptr;
}

}  // namespace modApplicationSupport
