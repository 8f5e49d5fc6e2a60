// Window.
#include "framework/window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "framework/application.h"
#include "framework/menu.h"
#include "framework/thread.h"
#include "framework/timer.h"
#include "framework/unhandled_exception.h"

namespace {

// These are shared by every Window. The QPointers turn null when their window is destroyed, so
// Front and MainWindow never hand back a destroyed window.
bool autoQuit = false;
QPointer<Window> lastActivated;
QPointer<Window> mainWindow;

// Only shown top-level windows count here; popups, tooltips and the desktop widget never keep the
// program running.
bool AnyWindowVisible() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() && widget->windowType() != Qt::Popup &&
            widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Desktop)
            return true;
    }
    return false;
}

}  // namespace

Window::Window(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    // Closing neither deletes the window nor lets Qt quit by itself, so the quit decision stays
    // with closeEvent.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
}

Window::~Window() = default;

void Window::SetAutoQuit(bool on) { autoQuit = on; }
bool Window::AutoQuit() { return autoQuit; }

void Window::SetMenuBar(MenuBar* bar) {
    menuBar_ = bar;
    if (bar == nullptr) {
        setMenuBar(nullptr);
        return;
    }
    setMenuBar(bar->CreateMenuBarWidget(this));
    // Adding the leaf actions to the window itself is what makes their shortcuts fire while this
    // window is active.
    std::vector<QAction*> actions;
    bar->CollectLeafActions(actions);
    for (QAction* action : actions) addAction(action);
}

void Window::AddMenuHandler(const QString& itemName, std::function<bool()> handler) {
    // Names are lowercased both here and in HandleMenuCommand, so "Save" and "SAVE" share one
    // entry, and adding a name again replaces its handler.
    handlers_.insert(itemName.toLower(), std::move(handler));
}

bool Window::HandleMenuCommand(const QString& itemName) {
    auto it = handlers_.find(itemName.toLower());
    // A stored but empty std::function counts as no handler.
    if (it == handlers_.end() || !it.value()) return false;
    return it.value()();
}

Window* Window::Front() {
    if (auto* active = dynamic_cast<Window*>(QApplication::activeWindow())) return active;
    if (lastActivated != nullptr && lastActivated->isVisible()) return lastActivated;
    return nullptr;
}

Window* Window::MainWindow() { return mainWindow; }
void Window::SetMainWindow(Window* window) { mainWindow = window; }

bool Window::GiveToMainWindow(QWidget& widget) {
    Window* main = mainWindow;
    // This also refuses when widget is the main window itself.
    if (main == nullptr || main == &widget || !main->isVisible() || widget.parentWidget() == main) return false;
    widget.setParent(main, widget.windowFlags());
    return true;
}

bool Window::BecomeTransientForMainWindow() {
    const QPoint position = pos();
    if (!GiveToMainWindow(*this)) return false;
    move(position);
    return true;
}

bool Window::Event_CancelClose(bool) { return false; }

void Window::closeEvent(QCloseEvent* event) {
    bool keepOpen = false;
    try {
        // If an override throws, keepOpen stays false, so the close still goes ahead.
        keepOpen = Event_CancelClose(Application::Quitting());
    } catch (...) {
        HandleUnhandledException(std::current_exception());
    }
    if (keepOpen) {
        event->ignore();
        return;
    }
    try {
        Event_Close();
    } catch (...) {
        HandleUnhandledException(std::current_exception());
    }
    event->accept();
    // Decide once the window is really gone.
    QTimer::singleShot(0, qApp, [] {
        if (Application::Quitting() || AnyWindowVisible()) return;
        // With autoQuit off, the program quits only when no Timer is armed and no thread is
        // running.
        if (autoQuit || (Timer::ArmedCount() == 0 && !Application::ThreadsRunning())) Application::Quit(0);
    });
}

void Window::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) lastActivated = this;
    QMainWindow::changeEvent(event);
}

void Window::showEvent(QShowEvent* event) {
    // A newly shown window takes over only when the last activated one is gone or hidden.
    if (lastActivated == nullptr || !lastActivated->isVisible()) lastActivated = this;
    QMainWindow::showEvent(event);
}
