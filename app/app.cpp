// The application object, its events and menu handlers, and the two start-up timers.
#include "app/app.h"

#include <array>

#include "filelist/win_main.h"
#include "framework/application.h"
#include "framework/bundle.h"
#include "framework/dialogs.h"
#include "framework/plugin_functions.h"
#include "runtime/folder_item.h"
#include "runtime/runtime_exception.h"
#include "shell/agreement_marker.h"
#include "shell/application_support.h"
#include "shell/debug_globals.h"
#include "shell/globals.h"
#include "shell/menu_bar1.h"
#include "shell/update_check.h"
#include "shell/win_eula.h"

namespace {
// A function-local static holds the application object; Create replaces whatever it held by reset,
// which destroys the previous object, and Release empties it, after which Instance returns
// nullptr.
std::unique_ptr<App>& TheApp() {
    static std::unique_ptr<App> app;
    return app;
}
}  // namespace

// The constructor leaves the timer as a one-shot with a one-second period; the Open event switches
// it off at once and sets ModeSingle again only when nothing asked to quit.
custTimer::custTimer() {
    try {
        SetPeriod(1000);
        SetMode(ModeSingle);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "custTimer.Methods.Constructor");
    }
}

// Any exception is reported under a fixed label instead of leaving the timer event.
void custTimer::Event_Action() {
    try {
        winMain::Instance()->Show();
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "custTimer.Events.Action");
    }
}

// Same one-second one-shot setup; the Open event creates it only when the quitting flag is set,
// and it lives in Globals::g_TmrQuit until Finalise resets it.
clsQuitter::clsQuitter() {
    try {
        SetPeriod(1000);
        SetMode(ModeSingle);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "clsQuitter.Methods.Constructor");
    }
}

void clsQuitter::Event_Action() { Application::Quit(0); }

App* App::Instance() { return TheApp().get(); }

App* App::Create() {
    TheApp().reset(new App);
    return TheApp().get();
}

void App::Release() { TheApp().reset(); }

// The two checks below only set the quitting flag and show a message; the update check and the
// agreement dialog still run, and the program ends one second later through clsQuitter.
void App::Event_Open() {
    try {
        Application::SetAutoQuit(false);
        if (!PluginFunctions::MediaComponentPresent()) {
            MsgBox("I'm sorry, but FFmpeg's libavformat is required before you may use Korvane.");
            Globals::m_bQuitting = true;
            ShowURL(kMediaComponentPage);
        } else if (!IsOSOK()) {
            MsgBox("I'm sorry, a supported Linux system is required for Korvane to run.");
            Globals::m_bQuitting = true;
        }
        if (Globals::g_bAutoCheckForUpdates) SharedValidate::UpdateCheck(true);
        // The timer comes out of its constructor armed, so it is switched off before the modal
        // agreement dialog and armed again only at the end.
        ourTimer = std::make_unique<custTimer>();
        ourTimer->SetMode(Timer::ModeOff);
        const std::unique_ptr<FolderItem> support = modApplicationSupport::UserApplicationSupport();
        // ShowModal blocks, so the quitting flag below is read only after the dialog has closed.
        if (!AgreementMarker::Exists(support.get())) winEULA::Instance()->ShowModal();
        // Exactly one of the two timers is armed: the quitter when quitting, otherwise the
        // main-window timer.
        if (Globals::m_bQuitting) {
            Globals::g_TmrQuit = std::make_unique<clsQuitter>();
        } else {
            ourTimer->SetMode(Timer::ModeSingle);
        }
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "App.Events.Open");
    }
}

void App::Event_OpenDocument(const FolderItem& item) {
    try {
        // Folders are ignored.
        if (item.Directory()) return;
        // Once the main window is open, a document goes to its list at once, or after a stitch.
        // Appended alone it would be stitched without a row.
        if (winMain* window = winMain::Existing()) {
            window->OpenDocument(item);
            return;
        }
        // Before the main window exists, documents are queued in Globals::aFolderItems and the
        // timer is reset each time.
        Globals::aFolderItems.push_back(std::make_shared<FolderItem>(item));
        // A document that arrives before Event_Open has made the timer, or after Event_Close, is
        // reported; it has already been queued.
        if (ourTimer == nullptr) throw NilObjectException("the main-window timer");
        ourTimer->Reset();
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "App.Events.OpenDocument");
    }
}

void App::Event_EnableMenuItems() {
    try {
        // Read Documentation is on when the bundle "Korvane.app" beside the application holds
        // Contents/Resources/Help.
        FolderItem current = Bundle::GetFolderItem("Korvane.app");
        // depth counts the nested folders found in order, and the loop stops at the first missing
        // one: with Contents and Resources but no Help, depth is 2 and the item is disabled.
        int depth = 0;
        if (current.Exists()) {
            for (const char* name : {"Contents", "Resources", "Help"}) {
                FolderItem child = current.Child(name);
                if (!child.Exists()) break;
                current = child;
                ++depth;
            }
        }
        // depth 3 already means Help exists; Directory rules out a file named Help.
        const bool enabled = depth == 3 && current.Exists() && current.Directory();
        MenuItem* item = HelpReadDocumentation();
        if (item == nullptr) throw NilObjectException("HelpReadDocumentation");
        item->SetEnabled(enabled);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "App.Events.EnableMenuItems");
    }
}

void App::Event_Close() { ourTimer.reset(); }

// Always returns false, whether or not the check threw.
bool App::_HelpCheckforupdate_Action() {
    try {
        SharedValidate::UpdateCheck(false);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "App.MenuHandlers.HelpCheckforupdate");
    }
    return false;
}

// The path is two levels above the executable, then Resources/Help/help.html:
// /x/Contents/MacOS/app gives /x/Contents/Resources/Help/help.html; a missing folder or page does
// nothing, without a message.
bool App::_HelpReadDocumentation_Action() {
    try {
        const FolderItem help = FolderItem(Application::ExecutableFile().parent_path().parent_path())
                                    .Child("Resources")
                                    .Child("Help");
        if (help.Exists()) {
            const FolderItem page = help.Child("help.html");
            if (page.Exists()) LaunchFile(page.Path());
        }
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "App.MenuHandlers.HelpReadDocumentation");
    }
    return false;
}

bool App::IsOSOK() { return PluginFunctions::SupportedSystem(); }

// Looked up by name on every call; the result may be nullptr, which the enable handler checks.
MenuItem* HelpReadDocumentation() { return MenuBar1::Instance()->FindItem("HelpReadDocumentation"); }
