// winMain's handlers of its list, toolbar and menus, and adding a file through the open dialog.
#include "filelist/library_list_box.h"
#include "filelist/list_rules.h"
#include "filelist/toolbar1.h"
#include "filelist/win_main.h"
#include "framework/beep.h"
#include "framework/drag_item.h"
#include "framework/graphics.h"
#include "framework/open_dialog.h"
#include "framework/picture.h"
#include "framework/thread.h"
#include "framework/toolbar.h"
#include "runtime/runtime_exception.h"
#include "runtime/special_folders.h"
#include "runtime/yield_hook.h"
#include "shell/debug_globals.h"
#include "shell/file_types.h"
#include "shell/globals.h"
#include "shell/toolbar_extensions.h"
#include "shell/win_about.h"

namespace {

// A missing file type throws a NilObjectException with its name, which the caller's catch reports.
const FileType& Required(const FileType* type, const char* name) {
    if (type == nullptr) throw NilObjectException(name);
    return *type;
}

// Only valid inside a catch block, because it reads the current exception.
void Report(const char* location) { DebugGlobals::ExceptionReport(std::current_exception(), location); }

}  // namespace

void winMain::lstMP3_Open() {
    try {
        lstMP3_->EnableDragReorder();
        // MP3 is registered first; if it throws, M4A is not registered either.
        lstMP3_->AcceptFileDrop(Required(FileTypes::AudioMp3(), "FileTypes.AudioMp3"));
        lstMP3_->AcceptFileDrop(Required(FileTypes::AudioM4a(), "FileTypes.AudioM4a"));
    } catch (...) {
        Report("winMain.Controls.lstMP3.Open");
    }
}

// Records the row for HandleRemove and drag reordering; returning false lets the list handle the
// click as usual.
bool winMain::lstMP3_CellClick(int row, int, int, int) {
    try {
        oldRow = row;
    } catch (...) {
        Report("winMain.Controls.lstMP3.CellClick");
    }
    return false;
}

bool winMain::lstMP3_DragRow(int row) {
    try {
        oldRow = row;
    } catch (...) {
        Report("winMain.Controls.lstMP3.DragRow");
    }
    return false;
}

// List rows start at 0 and the array starts at 1, so both positions add one. For example, dragging
// row 0 to row 2 on [_,A,B,C,D] erases A, then inserts it at index 3, giving [_,B,C,A,D].
bool winMain::lstMP3_DragReorderRows(int newPosition, int) {
    try {
        // A stitch reads the list and the rows throughout.
        if (threadStitchTheFiles_->IsRunning()) {
            Beep();
            return true;
        }
        auto& items = Globals::aFolderItems;
        const int from = oldRow + 1;
        const int to = newPosition + 1;
        // With no row recorded, oldRow is -1 and from is 0, which throws and is reported.
        if (from < 1 || from > Globals::UBound() || to < 1 || to > Globals::UBound())
            throw OutOfBoundsException("winMain.lstMP3_DragReorderRows");
        const std::shared_ptr<FolderItem> moved = items[static_cast<std::size_t>(from)];
        items.erase(items.begin() + from);
        items.insert(items.begin() + to, moved);
    } catch (...) {
        Report("winMain.Controls.lstMP3.DragReorderRows");
    }
    return false;
}

// Folders among the dropped items are skipped. Every item is walked with NextItem, and a single
// refill follows once all are appended.
void winMain::lstMP3_DropObject(DragItem& obj, int) {
    try {
        if (threadStitchTheFiles_->IsRunning()) {
            Beep();
            return;
        }
        if (!obj.FolderItemAvailable()) return;
        do {
            if (!obj.File().Directory()) Globals::aFolderItems.push_back(std::make_shared<FolderItem>(obj.File()));
            YieldToOthers();
        } while (obj.NextItem());
        StartRefill();
    } catch (...) {
        Report("winMain.Controls.lstMP3.DropObject");
    }
}

void winMain::OpenDocument(const FolderItem& item) {
    // The sender was told the file was taken, so a stitch does not refuse it as it refuses drops.
    if (threadStitchTheFiles_->IsRunning()) {
        keptDocuments_.push_back(std::make_shared<FolderItem>(item));
        return;
    }
    // Otherwise the document takes the same path as a one-item drop.
    DragItem drop({item});
    lstMP3_DropObject(drop, 0);
}

bool winMain::lstMP3_KeyDown(const QString& key) {
    try {
        // Only Delete (127) and Backspace (8) act; every other key is left to the list.
        if (key.size() != 1 || (key[0].unicode() != 127 && key[0].unicode() != 8)) return false;
        // Nothing is removed while the refill reads the list or a stitch runs.
        if (Busy()) {
            Beep();
            return false;
        }
        HandleRemove(false, false);
    } catch (...) {
        Report("winMain.Controls.lstMP3.KeyDown");
    }
    return false;
}

// Runs whenever a cell background is painted. Fewer than two rows disables Stitch, both sorts and
// Inspect; two or more enables them.
void winMain::lstMP3_CellBackgroundPaint(Graphics&, int, int) {
    try {
        const bool enough = lstMP3_->ListCount() >= 2;
        for (const char* name : {"tbStitch", "tbSort", "tbReverseSort", "tbInspect"})
            ToolbarExtensions::ButtonEnabled(*toolbar11_, name, enough);
    } catch (...) {
        Report("winMain.Controls.lstMP3.CellBackgroundPaint");
    }
}

// Remove is enabled only while a row is selected.
void winMain::lstMP3_Change() {
    try {
        ToolbarExtensions::ButtonEnabled(*toolbar11_, "tbRemove", lstMP3_->SelCount() > 0);
    } catch (...) {
        Report("winMain.Controls.lstMP3.Change");
    }
}

// A press on any column sorts by name, the other way from last time.
bool winMain::lstMP3_HeaderPressed(int) {
    try {
        if (threadStitchTheFiles_->IsRunning()) {
            Beep();
            return true;
        }
        HandleSortOrder(0);
        return true;
    } catch (...) {
        Report("winMain.Controls.lstMP3.HeaderPressed");
    }
    return false;
}

// The marker is drawn at three quarters of the cell width on the top edge: a 100 pixel cell puts
// it at x 75.
void winMain::lstMP3_CellTextPaint(Graphics& g, int row, int column, int, int) {
    try {
        if (!ListRules::IsUnknown(lstMP3_->Cell(row, column).toStdString())) return;
        if (badImg == nullptr) throw NilObjectException("winMain.badImg");
        g.DrawPicture(*badImg, static_cast<int>(g.Width() * 0.75), 0);
    } catch (...) {
        Report("winMain.Controls.lstMP3.CellTextPaint");
    }
}

// While either thread runs every toolbar button only beeps. Names are compared without case, and
// an unknown name does nothing.
void winMain::Toolbar11_Action(ToolItem& item) {
    try {
        if (Busy()) {
            Beep();
            return;
        }
        const QString name = item.Name();
        const auto is = [&name](const char* candidate) { return name.compare(candidate, Qt::CaseInsensitive) == 0; };
        // The stitch runs on its own thread, which calls the installed body.
        if (is("tbStitch")) threadStitchTheFiles_->Run();
        else if (is("tbAdd")) AddAFile();
        else if (is("tbSort")) HandleSortOrder(1);
        else if (is("tbReverseSort")) HandleSortOrder(-1);
        else if (is("tbRemove")) HandleRemove(false, true);
        else if (is("tbInspect")) Analyze();
    } catch (...) {
        Report("winMain.Controls.Toolbar11.Action");
    }
}

// The dialog starts in the Music folder and offers MP3 and M4A files. Cancelling returns nullptr
// and changes nothing; a chosen folder is not appended but still starts a refill.
void winMain::AddAFile() {
    try {
        OpenDialog dialog;
        dialog.InitialDirectory = SpecialFolder::Music();
        dialog.Title = "Select an MP3 file";
        dialog.Filter = {FileTypes::AudioMp3(), FileTypes::AudioM4a()};
        const std::unique_ptr<FolderItem> file = dialog.ShowModalWithin(this);
        if (file == nullptr) return;
        if (!file->Directory()) Globals::aFolderItems.push_back(std::make_shared<FolderItem>(*file));
        StartRefill();
    } catch (...) {
        Report("winMain.Methods.AddAFile");
    }
}

void winMain::AddMenuHandlers() {
    AddMenuHandler("AppleAboutKorvane", [this] { return _AppleAboutKorvane_Action(); });
    AddMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
}

bool winMain::_AppleAboutKorvane_Action() {
    try {
        winAbout::Instance()->Show();
        return true;
    } catch (...) {
        Report("winMain.MenuHandlers.AppleAboutKorvane");
    }
    return false;
}

// Selects every row and resets oldRow to -1, as a refill does.
bool winMain::_EditSelectAll_Action() {
    try {
        const int count = lstMP3_->ListCount();
        for (int row = 0; row < count; ++row) lstMP3_->SetSelected(row, true);
        oldRow = -1;
        return true;
    } catch (...) {
        Report("winMain.MenuHandlers.EditSelectAll");
    }
    return false;
}
