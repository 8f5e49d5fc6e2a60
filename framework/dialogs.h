// Modal dialogs, message boxes and the opening of pages and documents, through one service
// that tests can answer or record.
#pragma once

#include <filesystem>
#include <functional>

#include <QString>
#include <QUrl>

class QDialog;
class QMessageBox;
class QWidget;

// The framework's MessageDialog: up to three buttons, an icon, a message and an explanation.
struct MessageDialogButton {
    bool Visible = false;
    QString Caption;
};

struct MessageDialogSpec {
    enum Icon { Note = 0, Caution = 1, Stop = 2, Question = 3 };
    int IconKind = Note;
    QString Title;
    QString Message;      // the bold first line
    QString Explanation;  // the smaller text under it
    MessageDialogButton ActionButton{true, "OK"};  // the default button (Return)
    MessageDialogButton AlternateButton;
    MessageDialogButton CancelButton{false, "Cancel"};  // answers Escape
};

enum class DialogAnswer { Action, Alternate, Cancel, None };

// Builds the dialog as it will be shown (parent set: a sheet over it). The buttons carry the
// object names "action", "alternate" and "cancel".
QMessageBox* BuildMessageDialog(const MessageDialogSpec& spec, QWidget* parent = nullptr);
// Shows it application-modal (or as a sheet over sheetParent) and waits for the answer.
DialogAnswer ShowMessageDialog(const MessageDialogSpec& spec, QWidget* sheetParent = nullptr);
// The one-line message box with an OK button.
void MsgBox(const QString& text);
// Shows a dialog modally and waits until it finishes; returns its result code. With a parent
// and window modality it is a sheet over that window; without a parent it gets the shown main
// window (Window::MainWindow) as its parent. On a cooperative thread the thread waits
// while the main loop goes on; on the main stack a nested loop runs.
int ShowModalDialog(QDialog& dialog);

// Opens a web page in the browser; returns at once.
bool ShowURL(const QString& address);
// Opens a file in its default application.
bool LaunchFile(const std::filesystem::path& path);

namespace DialogService {
// Called with each modal dialog right after it is shown; it may answer now or later (the
// waiting goes on until the dialog finishes). Empty: the user answers.
void SetObserver(std::function<void(QDialog&)> observer);
// Called instead of the desktop for ShowURL and LaunchFile; empty: the desktop opens them.
void SetOpener(std::function<bool(const QUrl&)> opener);
}  // namespace DialogService
