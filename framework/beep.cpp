// The system beep.
#include "framework/beep.h"

#include <QApplication>

namespace {
std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

void Beep() {
    // A set handler replaces the sound entirely; the system beep plays only when no handler is
    // set.
    if (Handler()) {
        Handler()();
        return;
    }
    QApplication::beep();
}

void SetBeepHandler(std::function<void()> handler) { Handler() = std::move(handler); }
