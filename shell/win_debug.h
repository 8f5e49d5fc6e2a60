// winDebug: the message-log window that exception reports append to.
#pragma once

#include <functional>

#include <QDateTime>
#include <QPointer>
#include <QString>

#include "framework/window.h"

class QPlainTextEdit;
class QPushButton;

class winDebug : public Window {
public:
    // The single instance, created (visible, empty) when there is none: over the shown main
    // window as its transient, else where the window system places it.
    static winDebug* Instance();
    // The instance if it exists, else nullptr.
    static winDebug* Existing();
    // Makes the log transient for the shown main window, so that the window manager keeps it
    // above that window: a log not yet shown is centred over that window, a shown one stays where
    // it is and is shown again.
    void StayAboveMainWindow();

    QPushButton* btnClose() const { return btnClose_; }
    QPushButton* btnCopy() const { return btnCopy_; }
    QPlainTextEdit* txtLog() const { return txtLog_; }

    void btnClose_Action();
    void btnCopy_Action();
    void txtLog_SelChange();
    void AddMenuHandlers();
    bool _EditCopy_Action();
    // Appends one entry stamped with the local date and time, after a blank line when the log
    // holds any text.
    void Append(const QString& text);

    // Test seam: the clock for the stamps; empty restores the real one.
    static void SetClockForTesting(std::function<QDateTime()> clock);

private:
    winDebug();

    QPushButton* btnClose_ = nullptr;
    QPushButton* btnCopy_ = nullptr;
    QPlainTextEdit* txtLog_ = nullptr;
};
