// SelfResizingPushButton: a push button that keeps the size it was designed with (its Open event
// does nothing).
#pragma once

#include <QPushButton>

class SelfResizingPushButton : public QPushButton {
public:
    explicit SelfResizingPushButton(const QString& caption, QWidget* parent = nullptr) : QPushButton(caption, parent) {}
    void Event_Open() {}
};
