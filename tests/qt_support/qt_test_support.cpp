// Qt test helpers.
#include "tests/qt_support/qt_test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include <stdexcept>
#include <stdlib.h>

#include "framework/bundle.h"
#include "framework/dialogs.h"
#include "tests/support/test_support.h"

namespace test {

// Polls pred, giving the event loop up to 20 ms per round and running deferred deletes, so objects
// passed to deleteLater are gone before the next check. Returns false once timeoutMs passes with
// pred still false.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not run DeferredDelete events, so they are sent here explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

DialogAnswerer::DialogAnswerer(std::function<void(QDialog&)> answer) : answer_(std::move(answer)) {
    // Every dialog shown through DialogService comes here. Message boxes are recorded, then the
    // test's answer runs.
    DialogService::SetObserver([this](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            SeenDialog s;
            s.title = box->windowTitle();
            s.text = box->text();
            s.informativeText = box->informativeText();
            s.icon = box->icon();
            s.modality = box->windowModality();
            for (QAbstractButton* button : box->buttons()) {
                // Hidden buttons are left out, so the record holds only buttons a user could
                // click.
                if (!button->isVisible()) continue;
                s.visibleButtons << button->objectName();
                s.captions << button->text();
            }
            seen.push_back(s);
        }
        // The answer may close and delete the dialog, which turns the QPointer null; only dialogs
        // still visible are kept in open.
        QPointer<QDialog> guard(&dialog);
        if (answer_) answer_(dialog);
        if (guard != nullptr && guard->isVisible()) open.push_back(guard);
    });
}

// Clearing the observer stops later dialogs from calling into this destroyed object.
DialogAnswerer::~DialogAnswerer() { DialogService::SetObserver({}); }

// Does nothing when no button has that object name.
void ClickButton(QDialog& dialog, const QString& name) {
    if (auto* button = dialog.findChild<QAbstractButton*>(name)) button->click();
}

OpenRecorder::OpenRecorder() {
    // Every URL is recorded and the opener returns true.
    DialogService::SetOpener([this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
}

OpenRecorder::~OpenRecorder() { DialogService::SetOpener({}); }

FakeBundle::FakeBundle(bool withResources) {
    // mkdtemp fills in the XXXXXX in place and creates the folder, so the string then holds its
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bundle-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directories(root_ / "Korvane.app/Contents/MacOS");
    std::filesystem::create_directories(Resources());
    if (withResources) {
        // Copies each entry of the source tree's resources folder, copying subfolders recursively.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources"))
            std::filesystem::copy(entry.path(), Resources() / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
    }
    // Bundle is pointed at an executable path inside the fake bundle, next to Resources; the file
    // itself is not created here.
    Bundle::SetExecutableFileForTesting(root_ / "Korvane.app/Contents/MacOS/korvane");
}

FakeBundle::~FakeBundle() {
    // The executable override is reset before the folder is removed; removal errors are caught in
    // ec and ignored.
    Bundle::SetExecutableFileForTesting({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path FakeBundle::Resources() const { return root_ / "Korvane.app/Contents/Resources"; }

}  // namespace test
