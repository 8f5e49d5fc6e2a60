// Helpers for tests of Qt code: waiting on the event loop, answering dialogs, recording what opens.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace test {

// Processes events until pred holds; false when it still fails after timeoutMs (a safety net).
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000);

// What a message dialog showed.
struct SeenDialog {
    QString title;
    QString text;
    QString informativeText;
    QStringList visibleButtons;  // object names: "action", "alternate", "cancel"
    QStringList captions;        // the visible buttons' captions, in the same order
    int icon = 0;                // QMessageBox::Icon
    Qt::WindowModality modality = Qt::NonModal;
};

// Answers every modal dialog while it lives: answer(dialog) runs right after the dialog shows
// (a dialog still open afterwards stays open until the test finishes it). Message dialogs are
// recorded in seen.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(QDialog&)> answer);
    ~DialogAnswerer();
    std::vector<SeenDialog> seen;
    std::vector<QDialog*> open;  // dialogs shown and not yet finished when answer returned

private:
    std::function<void(QDialog&)> answer_;
};

// Clicks the message dialog's button with that object name ("action", "alternate", "cancel").
void ClickButton(QDialog& dialog, const QString& name);

// Records ShowURL and LaunchFile while it lives; nothing is opened.
class OpenRecorder {
public:
    OpenRecorder();
    ~OpenRecorder();
    std::vector<QUrl> opened;
};

// A bundle in a temporary folder that the program takes as its own while this lives:
// Korvane.app/Contents/MacOS/korvane and Contents/Resources (the repository's resources, or empty).
class FakeBundle {
public:
    explicit FakeBundle(bool withResources = true);
    ~FakeBundle();
    std::filesystem::path Resources() const;

private:
    std::filesystem::path root_;
};

}  // namespace test
