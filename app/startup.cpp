// Start-up and static finalisation.
#include "app/startup.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/app.h"
#include "filelist/win_main.h"
#include "framework/application.h"
#include "framework/menu.h"
#include "framework/stop_signals.h"
#include "framework/thread.h"
#include "runtime/folder_item.h"
#include "shell/debug_globals.h"
#include "shell/file_types.h"
#include "shell/globals.h"
#include "shell/instance_channel.h"
#include "shell/menu_bar1.h"
#include "stitch/stitch_command.h"

namespace Startup {

namespace {
void OpenDocument(const QString& path) {
    if (App* app = App::Instance()) app->Event_OpenDocument(FolderItem(path.toStdString()));
}

// A logout or a kill ends the program as closing its main window does: a stitch in progress
// stops and removes its temporary file.
void EndOnStopSignal() {
    if (winMain* window = winMain::Existing(); window != nullptr && window->isVisible()) window->close();
    // A dialog that a stitch waits on (the save dialog, the tag sheet, a message) would hold the
    // stitch and the program up: each is dismissed as cancelled, and the stitch then sees the
    // stop flag that closing the main window set.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    Application::Quit(0);
}
}  // namespace

int _Startup() {
    // The framework's services: exception reports from below the shell, and the threads' yield
    // as the run time's yield hook.
    DebugGlobals::InstallReportHook();
    Thread::InstallYieldHook();
    FileTypes::_Initialize();
    App::Create();
    MenuBar1::Instance();
    MenuHandlers::SetApplicationEnableMenuItems([] {
        if (App* app = App::Instance()) app->Event_EnableMenuItems();
    });
    MenuHandlers::AddApplicationHandler("HelpCheckforupdate", [] {
        return App::Instance() != nullptr && App::Instance()->_HelpCheckforupdate_Action();
    });
    MenuHandlers::AddApplicationHandler("HelpReadDocumentation", [] {
        return App::Instance() != nullptr && App::Instance()->_HelpReadDocumentation_Action();
    });
    // The toolbar's Stitch Files item runs the stitch command on the main window's thread.
    winMain::SetStitchCommand(StitchCommand::Run);
    StopSignals::Install(EndOnStopSignal);
    return 0;
}

void RaiseStartEvents(const QStringList& paths) {
    App* app = App::Instance();
    if (app == nullptr) return;
    app->Event_Open();
    for (const QString& path : paths) OpenDocument(path);
}

void ConnectInstanceChannel(InstanceChannel& channel) {
    QObject::connect(&channel, &InstanceChannel::FilesArrived, &channel, [](const QStringList& paths) {
        for (const QString& path : paths) OpenDocument(path);
    });
}

void Finalise() {
    if (App* app = App::Instance()) app->Event_Close();
    Globals::m_bQuitting = true;
    winMain::Release();
    MenuHandlers::SetApplicationEnableMenuItems({});
    MenuHandlers::RemoveApplicationHandlers();
    winMain::SetStitchCommand({});
    App::Release();
    Globals::g_TmrQuit.reset();
    Globals::aFolderItems.assign(1, nullptr);
    MenuBar1::Release();
    FileTypes::pSpecialAny.reset();
    FileTypes::pPrefsFile.reset();
    FileTypes::pAudioMp3.reset();
    FileTypes::pAudioM4a.reset();
    // Last: a signal while a stitch stops must not end the program before it has cleaned up.
    StopSignals::Remove();
}

}  // namespace Startup
