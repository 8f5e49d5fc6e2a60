// App: the application object with its Open, OpenDocument, EnableMenuItems and Close events and
// the two Help menu handlers; custTimer opens the main window, clsQuitter quits.
#pragma once

#include <memory>

#include "framework/timer.h"

class FolderItem;
class MenuItem;

// One second after it is armed (or last reset), shows the main window.
class custTimer : public Timer {
public:
    custTimer();

protected:
    void Event_Action() override;
};

// One second after it is created, quits the program.
class clsQuitter : public Timer {
public:
    clsQuitter();

protected:
    void Event_Action() override;
};

class App {
public:
    // The application object (nullptr before the start-up routine has created it).
    static App* Instance();
    // Creates the application object (start-up) and releases it (static finalisation).
    static App* Create();
    static void Release();

    void Event_Open();
    void Event_OpenDocument(const FolderItem& item);
    void Event_EnableMenuItems();
    void Event_Close();
    bool _HelpCheckforupdate_Action();
    bool _HelpReadDocumentation_Action();

    // The main-window timer; empty until the Open event creates it and after the Close event.
    std::unique_ptr<custTimer> ourTimer;

    // The media component's download page, opened when it is missing.
    static constexpr const char* kMediaComponentPage = "https://ffmpeg.org/download.html";

private:
    App() = default;
    bool IsOSOK();
};

// The menu item "HelpReadDocumentation" of the application's menu bar.
MenuItem* HelpReadDocumentation();
