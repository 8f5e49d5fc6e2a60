// The start-up routine, the delivery of the start-up events, and static finalisation.
#pragma once

#include <QStringList>

class InstanceChannel;

namespace Startup {

// Hooks up the framework's services, builds the file types, creates the application object with
// its menu bar and registers the two Help handlers; SIGTERM, SIGINT and SIGHUP then end the
// program as closing its main window does. Returns 0.
int _Startup();
// Raises the Open event and then, in argument order, one OpenDocument event per path.
void RaiseStartEvents(const QStringList& paths);
// Files that a later launch hands over arrive as OpenDocument events, in its order.
void ConnectInstanceChannel(InstanceChannel& channel);
// Static finalisation: the Close event, the main window (once its threads have ended) and the
// module state. Runs while the QApplication still exists.
void Finalise();

}  // namespace Startup
