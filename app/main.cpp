// The process entry: picks the display platform, hands files to a running Korvane or starts the
// program, runs the event loop and finalises.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include "app/startup.h"
#include "shell/instance_channel.h"

namespace {

// Qt aborts when its platform cannot reach the display, so the X display is tried first.
bool XDisplayOpens(const QByteArray& name) {
    xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opened;
}

// Window positions can be set and read under X11 (XWayland included) but not on native Wayland,
// so X11 is preferred wherever a display for it exists. Empty when a display is there, else why not.
QByteArray ChooseDisplayPlatform() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return {};
    if (!platform.isEmpty() || !display.isEmpty()) {
        if (XDisplayOpens(display)) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            return {};
        }
        if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return {};
        return "the X display \"" + display + "\" (DISPLAY) cannot be opened";
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return {};
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

}  // namespace

int main(int argc, char** argv) {
    if (const QByteArray missing = ChooseDisplayPlatform(); !missing.isEmpty()) {
        std::fprintf(stderr,
                     "Korvane needs a graphical desktop session, but %s.\n"
                     "Start it from a desktop session (or set QT_QPA_PLATFORM).\n",
                     missing.constData());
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
