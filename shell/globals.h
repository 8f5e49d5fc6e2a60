// Globals: the list of files to join, the stop flag, and the shared dialogs and picture scaler.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "runtime/folder_item.h"

class Picture;
class Timer;

namespace Globals {
// The files to join, in list order; element 0 is an unused placeholder (nullptr), so the number
// of files is the upper bound.
extern std::vector<std::shared_ptr<FolderItem>> aFolderItems;
// Stop flag: the program is quitting. Only ever set.
extern bool m_bQuitting;
extern bool g_bAutoCheckForUpdates;
// Holds the quit timer until it fires.
extern std::unique_ptr<Timer> g_TmrQuit;

// The upper bound of aFolderItems (the number of files).
int UBound();

// Application-modal: a note icon and one "OK" button.
void MessageBox(const QString& message, const QString& explanation);
// Application-modal with a question icon and only the buttons with captions; 0 for the action
// button, 2 for the alternate button, 1 otherwise.
int QuestionBox(const QString& message, const QString& explanation, const QString& actionCaption,
                const QString& cancelCaption, const QString& alternateCaption);
// Scales pic so that its longer side fits its bound, keeping the aspect ratio; nullptr for none.
std::shared_ptr<Picture> ResizePic(const std::shared_ptr<Picture>& pic, int maxWidth, int maxHeight);
}  // namespace Globals
