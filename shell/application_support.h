// modApplicationSupport: the per-user folder that holds Korvane's marker files.
#pragma once

#include <memory>

#include "runtime/folder_item.h"

namespace modApplicationSupport {

// <XDG data home>/Quorvex, creating the data home (with its parents) and "Quorvex" when missing.
// A failed creation is not noticed: the reference is returned all the same. Nullptr ("none")
// only when the reference cannot be formed.
std::unique_ptr<FolderItem> UserApplicationSupport();

}  // namespace modApplicationSupport
