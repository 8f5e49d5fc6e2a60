// The framework's OpenDialog: choosing one existing file in Qt's file dialog, shown as a sheet
// through the dialog service (so tests can answer it).
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <QString>

#include "runtime/folder_item.h"

struct FileType;
class QWidget;

class OpenDialog {
public:
    std::filesystem::path InitialDirectory;
    QString Title;
    // The file types offered together in one filter; empty: every file.
    std::vector<const FileType*> Filter;

    // Shows the dialog window-modal over parent and waits; the chosen item, nullptr when cancelled.
    std::unique_ptr<FolderItem> ShowModalWithin(QWidget* parent) const;
};
