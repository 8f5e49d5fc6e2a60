// The pictures that the bundle carries in Contents/Resources, each read once and then kept.
#pragma once

#include <memory>

class Picture;

namespace Pictures {
// Each returns nullptr while its file is missing or unreadable, and tries again at the next call.
std::shared_ptr<Picture> LibrarySelection();
std::shared_ptr<Picture> LibrarySelectionGray();
std::shared_ptr<Picture> Delete();
std::shared_ptr<Picture> Up();
std::shared_ptr<Picture> Down();
std::shared_ptr<Picture> Open();
std::shared_ptr<Picture> Save();
std::shared_ptr<Picture> Question();
std::shared_ptr<Picture> Question_Mask();
std::shared_ptr<Picture> Inspect();
std::shared_ptr<Picture> about();
std::shared_ptr<Picture> aboutmask();
}  // namespace Pictures
