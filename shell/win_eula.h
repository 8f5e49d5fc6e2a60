// winEULA: the end-user agreement window shown at start-up until the user has agreed.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class winEULA : public QDialog {
public:
    // The single instance, created hidden when there is none. Closing it destroys it.
    static winEULA* Instance();
    // The instance if it exists, else nullptr.
    static winEULA* Existing();

    // Shows the window modally and returns once it has closed.
    void ShowModal();

    QPushButton* btnDisagree() const { return btnDisagree_; }
    QPushButton* btnAgree() const { return btnAgree_; }
    QPlainTextEdit* txtEULA() const { return txtEULA_; }

    // Declines: sets the stop flag and closes the window.
    void btnDisagree_Action();
    // Agrees: closes the window, writes the marker "KR2xAgreed" and shows the About box.
    void btnAgree_Action();
    void Event_Open();

private:
    winEULA();

    QPushButton* btnDisagree_ = nullptr;
    QPushButton* btnAgree_ = nullptr;
    QPlainTextEdit* txtEULA_ = nullptr;
};
