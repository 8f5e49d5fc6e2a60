// The framework's Window over QMainWindow: menu handlers by item name, the close request and
// Close event, and the program's end when its last window closes.
#pragma once

#include <functional>

#include <QHash>
#include <QMainWindow>
#include <QString>

class MenuBar;

class Window : public QMainWindow {
public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Window() override;

    // Shows the bar's menus in this window and makes their shortcuts work in it.
    void SetMenuBar(MenuBar* bar);
    MenuBar* WindowMenuBar() const { return menuBar_; }

    // This window's handler of the item (ignoring case); a handler returning false lets the
    // command go on to the application and the framework.
    void AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    // Runs this window's handler; false when it has none or it returned false.
    bool HandleMenuCommand(const QString& itemName);

    // The window's EnableMenuItems event, at every EnableMenuItems moment while it is in front.
    virtual void EnableMenuItems() {}

    // The window in front: the active window when it is one of ours, else the last one activated.
    static Window* Front();
    // The application's main window, once it exists: dialogs without a window of their own
    // belong to it while it is shown.
    static Window* MainWindow();
    static void SetMainWindow(Window* window);
    // Makes widget, a window, a child window of the shown main window: Qt passes the parent on to
    // the window system as the transient parent, so a window manager keeps it above that window
    // (for the transient types: dialog, tool). False when there is no shown main window or it
    // already is the parent. Reparenting hides a shown window: show it again.
    static bool GiveToMainWindow(QWidget& widget);
    // GiveToMainWindow for this window, which stays where it stands.
    bool BecomeTransientForMainWindow();

    // Closing the last window ends the program when automatic quitting is on, or when nothing
    // is due to open another (no timer armed, no thread running).
    static void SetAutoQuit(bool on);
    static bool AutoQuit();

protected:
    // The close request; true keeps the window open.
    virtual bool Event_CancelClose(bool appQuitting);
    // The Close event, after the request was granted.
    virtual void Event_Close() {}

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MenuBar* menuBar_ = nullptr;
    QHash<QString, std::function<bool()>> handlers_;
};
