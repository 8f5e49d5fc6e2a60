// The process entry: picks the display platform, hands files to a running Korvane or starts the
// program, runs the event loop and finalises.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QTimer>

#include "app/startup.h"
#include "shell/instance_channel.h"

namespace {

// Window positions can be set and read under X11 (XWayland included) but not on native Wayland,
// so X11 is preferred wherever a display for it exists. False when there is no display at all.
bool ChooseDisplayPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    if (!ChooseDisplayPlatform()) {
        std::fputs("Korvane needs a graphical desktop session, but neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
                   "Start it from a desktop session (or set QT_QPA_PLATFORM).\n",
                   stderr);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Korvane");
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList paths = QApplication::arguments();
    paths.removeFirst();
    InstanceChannel channel;
    if (channel.Start(paths) == InstanceChannel::Role::HandedOver) return 0;

    Startup::_Startup();
    Startup::ConnectInstanceChannel(channel);
    QTimer::singleShot(0, &application, [paths] { Startup::RaiseStartEvents(paths); });
    const int status = QApplication::exec();
    Startup::Finalise();
    return status;
}
