// The framework's DragItem: the files a drop carries, visited one item at a time.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/folder_item.h"

class DragItem {
public:
    explicit DragItem(std::vector<FolderItem> files) : files_(std::move(files)) {}

    // The current item carries a file.
    bool FolderItemAvailable() const { return current_ < files_.size(); }
    // The current item's file; only while FolderItemAvailable.
    const FolderItem& File() const { return files_.at(current_); }
    // Moves to the next item; false when there is none.
    bool NextItem() {
        if (current_ < files_.size()) ++current_;
        return FolderItemAvailable();
    }

private:
    std::vector<FolderItem> files_;
    std::size_t current_ = 0;
};
