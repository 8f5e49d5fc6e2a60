// winMain: the main window with the list of files to join, the refill thread that measures them,
// and the handlers of its list, toolbar and menus.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "framework/window.h"

class DragItem;
class FolderItem;
class Graphics;
class LibraryListBox;
class MenuItem;
class Picture;
class QLabel;
class QProgressBar;
class Thread;
class ToolItem;
class Toolbar1;

class winMain : public Window {
public:
    // The single main window, created when there is none (creation runs the Open event: bounds,
    // first refill, automatic quitting on). A closed window stays until Release, since closing it
    // ends the program.
    static winMain* Instance();
    // The window if it exists, else nullptr.
    static winMain* Existing();
    // Destroys the window once its threads have ended (at the program's end, and in tests).
    static void Release();
    // Shows the window and brings it to the front; an open About box or message log stays above it.
    void Show();

    QLabel* lbl() const { return lbl_; }
    QProgressBar* pBar() const { return pBar_; }
    Thread* ThreadRefillListbox() const { return threadRefillListbox_; }
    LibraryListBox* lstMP3() const { return lstMP3_; }
    Toolbar1* Toolbar11() const { return toolbar11_; }
    Thread* ThreadStitchTheFiles() const { return threadStitchTheFiles_; }
    QLabel* lblStatus() const { return lblStatus_; }

    // Rebuilds every row from Globals.aFolderItems, measuring each file.
    void ThreadRefillListbox_Run(Thread& thread);
    // Starts the refill once a running one has ended (the rule every starter but Open follows).
    void StartRefill();

    // The stitch command's body: app/ installs it at start-up (stitch/ stands above filelist/).
    static void SetStitchCommand(std::function<void(winMain&)> body);
    // Body of ThreadStitchTheFiles: runs the installed stitch command; does nothing when none is installed.
    void ThreadStitchTheFiles_Run(Thread& thread);

    // A document opened with the program while the window exists: dropped on the list, or,
    // during a stitch, kept and listed when the stitch ends.
    void OpenDocument(const FolderItem& item);

    // The list's handlers (win_main_handlers.cpp). Boolean results: true marks the event handled.
    void lstMP3_Open();
    bool lstMP3_CellClick(int row, int column, int x, int y);
    void lstMP3_DropObject(DragItem& obj, int action);
    bool lstMP3_KeyDown(const QString& key);
    bool lstMP3_DragRow(int row);
    bool lstMP3_DragReorderRows(int newPosition, int parentRow);
    void lstMP3_CellBackgroundPaint(Graphics& g, int row, int column);
    void lstMP3_Change();
    bool lstMP3_HeaderPressed(int column);
    void lstMP3_CellTextPaint(Graphics& g, int row, int column, int x, int y);
    void Toolbar11_Action(ToolItem& item);
    void AddMenuHandlers();
    bool _AppleAboutKorvane_Action();
    bool _EditSelectAll_Action();

    // The pre-stitch check (win_main_list_operations.cpp): 0 every row measured with one bit
    // rate (or no row), 1 bit rates differ, 2 a row not measured. Runs on the stitch thread.
    int OKToStitch();

    // The menu bar's File menu.
    MenuItem* FileMenu() const;

    // The values the preferences file keeps. Left and top are the position on the screen of the
    // window's inside, frame excluded (the menu bar's top left corner); width and height are those
    // of the content area below the menu bar and the toolbar.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    // The 16 x 16 marker for cells reading "xxx", with its mask.
    std::shared_ptr<Picture> badImg;
    // Direction of the last name sort; -1 once the Open event has finished.
    int iOrder = 0;
    // The row last clicked or dragged, -1 for none.
    int oldRow = 0;

    // Test seam: the wait at the end of the Close event (one second).
    static double CloseDelaySeconds;

protected:
    bool Event_CancelClose(bool appQuitting) override;
    void Event_Close() override;
    void Event_Open();

    // The open dialog's file appended, then a refill.
    void AddAFile();
    // Inspects the list for unmeasured files and differing bit rates and drops what the user chooses.
    void Analyze();
    // Removes the selected rows' files. Without either flag only after a click or drag on a row
    // since the last refill or Select All; asks first unless skipConfirm.
    void HandleRemove(bool skipConfirm, bool fromToolbar);
    // Sorts by file name: 1 ascending, -1 descending, anything else the other way from last time.
    void HandleSortOrder(int order);

private:
    winMain();
    void CreateControls();
    // Menu bar and toolbar height above the content area.
    int ChromeHeight() const;
    // Either thread of the window runs.
    bool Busy() const;
    // Appends the documents kept during the stitch, in their order, and refills.
    void AddKeptDocuments();

    QLabel* lbl_ = nullptr;
    QProgressBar* pBar_ = nullptr;
    Thread* threadRefillListbox_ = nullptr;
    LibraryListBox* lstMP3_ = nullptr;
    Toolbar1* toolbar11_ = nullptr;
    Thread* threadStitchTheFiles_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    std::vector<std::shared_ptr<FolderItem>> keptDocuments_;
};
