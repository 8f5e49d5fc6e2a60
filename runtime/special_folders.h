// The user's special folders on a freedesktop system.
#pragma once

#include <filesystem>

namespace SpecialFolder {
// $HOME, else the password database's home folder.
std::filesystem::path Home();
// XDG_DESKTOP_DIR (environment, then user-dirs.dirs), else ~/Desktop.
std::filesystem::path Desktop();
// XDG_MUSIC_DIR likewise, else ~/Music.
std::filesystem::path Music();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path ConfigHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path DataHome();
// $TMPDIR, else /tmp.
std::filesystem::path Temporary();
}  // namespace SpecialFolder
