// winMain: the main window with the list of files to join, and the refill thread that measures them.
#pragma once

#include <memory>

#include <QString>

#include "framework/window.h"

class LibraryListBox;
class MenuItem;
class Picture;
class QLabel;
class QProgressBar;
class Thread;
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
    // Shows the window and brings it to the front.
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

private:
    winMain();
    void CreateControls();
    // Menu bar and toolbar height above the content area.
    int ChromeHeight() const;

    QLabel* lbl_ = nullptr;
    QProgressBar* pBar_ = nullptr;
    Thread* threadRefillListbox_ = nullptr;
    LibraryListBox* lstMP3_ = nullptr;
    Toolbar1* toolbar11_ = nullptr;
    Thread* threadStitchTheFiles_ = nullptr;
    QLabel* lblStatus_ = nullptr;
};
