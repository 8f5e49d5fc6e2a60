// StandardButtons: the OK and Cancel buttons of a sheet, in a container that raises an event of
// its own for each.
#pragma once

#include <functional>

#include <QWidget>

class SelfResizingPushButton;

class StandardButtons : public QWidget {
public:
    explicit StandardButtons(QWidget* parent = nullptr);

    SelfResizingPushButton* OkButton() const { return okButton_; }
    SelfResizingPushButton* CancelButton() const { return cancelButton_; }
    void EnableOkButton(bool enable);

    // The events raised to the code that holds the container, when it handles them.
    std::function<void()> CancelButtonAction;
    std::function<void()> OkButtonAction;
    std::function<void()> Open;

    void OkButton_Action();
    void CancelButton_Action();
    // Raised by the window that holds the container once it has hooked up its handlers.
    void Event_Open();

private:
    SelfResizingPushButton* okButton_ = nullptr;
    SelfResizingPushButton* cancelButton_ = nullptr;
};
