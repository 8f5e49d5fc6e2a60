// Application services.
#include "framework/application.h"

#include <QApplication>
#include <QPointer>

#include "framework/build_settings.h"
#include "framework/bundle.h"
#include "framework/thread.h"
#include "framework/window.h"

namespace {
// Set while a quit is under way; a window's close handler that calls Quit again returns at once.
bool quitting = false;

// A function-local static, so the handler exists on first use whatever the order in which statics
// are initialised.
std::function<void(int)>& QuitHandler() {
    static std::function<void(int)> handler;
    return handler;
}
}  // namespace

void Application::Quit(int exitCode) {
    // A set handler replaces the whole quit: the quitting flag and the windows are left untouched.
    if (QuitHandler()) {
        QuitHandler()(exitCode);
        return;
    }
    if (quitting) return;
    quitting = true;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Closing one window may destroy another still in the list; the QPointer is then null and
        // that window is skipped.
        QPointer<QWidget> window(widget);
        if (window == nullptr || !window->isVisible()) continue;
        // A window that refuses ends the quit: the flag is cleared so a later Quit can try again,
        // and the windows not yet reached stay open.
        if (!window->close()) {
            quitting = false;
            return;
        }
    }
    QCoreApplication::exit(exitCode);
}

bool Application::Quitting() { return quitting; }

void Application::SetQuitHandler(std::function<void(int)> handler) { QuitHandler() = std::move(handler); }

void Application::SetAutoQuit(bool on) { Window::SetAutoQuit(on); }
bool Application::AutoQuit() { return Window::AutoQuit(); }

void Application::SleepCurrentThread(int ms) { Thread::SleepCurrent(ms); }
// True when Thread::RunningCount is above zero.
bool Application::ThreadsRunning() { return Thread::RunningCount() > 0; }

std::filesystem::path Application::ExecutableFile() { return Bundle::ExecutableFile(); }

int Application::MajorVersion() { return KORVANE_MAJOR_VERSION; }
int Application::MinorVersion() { return KORVANE_MINOR_VERSION; }
int Application::BugVersion() { return KORVANE_BUG_VERSION; }
int Application::NonReleaseVersion() { return KORVANE_NON_RELEASE_VERSION; }
int Application::StageCode() { return KORVANE_STAGE_CODE; }
