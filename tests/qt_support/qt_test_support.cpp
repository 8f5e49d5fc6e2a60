// Qt test helpers.
#include "tests/qt_support/qt_test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include "framework/dialogs.h"

namespace test {

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

DialogAnswerer::DialogAnswerer(std::function<void(QDialog&)> answer) : answer_(std::move(answer)) {
    DialogService::SetObserver([this](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            SeenDialog s;
            s.title = box->windowTitle();
            s.text = box->text();
            s.informativeText = box->informativeText();
            s.icon = box->icon();
            s.modality = box->windowModality();
            for (QAbstractButton* button : box->buttons()) {
                if (!button->isVisible()) continue;
                s.visibleButtons << button->objectName();
                s.captions << button->text();
            }
            seen.push_back(s);
        }
        QPointer<QDialog> guard(&dialog);
        if (answer_) answer_(dialog);
        if (guard != nullptr && guard->isVisible()) open.push_back(guard);
    });
}

DialogAnswerer::~DialogAnswerer() { DialogService::SetObserver({}); }

void ClickButton(QDialog& dialog, const QString& name) {
    if (auto* button = dialog.findChild<QAbstractButton*>(name)) button->click();
}

OpenRecorder::OpenRecorder() {
    DialogService::SetOpener([this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
}

OpenRecorder::~OpenRecorder() { DialogService::SetOpener({}); }

}  // namespace test
