// The dialog service.
#include "framework/dialogs.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "framework/thread.h"
#include "framework/window.h"

namespace {

// Observer and Opener are function-local statics; an empty function means the default behaviour.
std::function<void(QDialog&)>& Observer() {
    static std::function<void(QDialog&)> observer;
    return observer;
}

std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

// Note and any unknown kind map to the Information icon.
QMessageBox::Icon IconFor(int kind) {
    switch (kind) {
        case MessageDialogSpec::Caution: return QMessageBox::Warning;
        case MessageDialogSpec::Stop: return QMessageBox::Critical;
        case MessageDialogSpec::Question: return QMessageBox::Question;
        default: return QMessageBox::Information;
    }
}

bool Open(const QUrl& url) {
    if (Opener()) return Opener()(url);
    return QDesktopServices::openUrl(url);
}

}  // namespace

namespace DialogService {
void SetObserver(std::function<void(QDialog&)> observer) { Observer() = std::move(observer); }
void SetOpener(std::function<bool(const QUrl&)> opener) { Opener() = std::move(opener); }
}  // namespace DialogService

QMessageBox* BuildMessageDialog(const MessageDialogSpec& spec, QWidget* parent) {
    // The caller owns the returned box; ShowMessageDialog deletes it once the answer is read.
    auto* box = new QMessageBox(parent);
    box->setIcon(IconFor(spec.IconKind));
    box->setWindowTitle(spec.Title);
    box->setText(spec.Message);
    box->setInformativeText(spec.Explanation);
    // With a parent the box blocks only that window (a sheet over it); without one it blocks every
    // window.
    box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    if (spec.ActionButton.Visible) {
        QPushButton* button = box->addButton(spec.ActionButton.Caption, QMessageBox::AcceptRole);
        // ShowMessageDialog maps the clicked button back to an answer by these object names, so
        // the names and the comparisons there must stay in step.
        button->setObjectName("action");
        box->setDefaultButton(button);
    }
    if (spec.AlternateButton.Visible) {
        QPushButton* button = box->addButton(spec.AlternateButton.Caption, QMessageBox::DestructiveRole);
        button->setObjectName("alternate");
    }
    if (spec.CancelButton.Visible) {
        QPushButton* button = box->addButton(spec.CancelButton.Caption, QMessageBox::RejectRole);
        button->setObjectName("cancel");
        box->setEscapeButton(button);
    } else {
        // Without a cancel button Escape does nothing.
        box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    }
    return box;
}

DialogAnswer ShowMessageDialog(const MessageDialogSpec& spec, QWidget* sheetParent) {
    // Guarded because the box may be destroyed while it is shown; the answer then stays None.
    QPointer<QMessageBox> box = BuildMessageDialog(spec, sheetParent);
    ShowModalDialog(*box);
    DialogAnswer answer = DialogAnswer::None;
    if (box != nullptr) {
        // clickedButton is null when the box closes without a button press, which also leaves the
        // answer None.
        if (QAbstractButton* clicked = box->clickedButton()) {
            const QString name = clicked->objectName();
            if (name == "action") answer = DialogAnswer::Action;
            else if (name == "alternate") answer = DialogAnswer::Alternate;
            else if (name == "cancel") answer = DialogAnswer::Cancel;
        }
        delete box;
    }
    return answer;
}

void MsgBox(const QString& text) {
    MessageDialogSpec spec;
    spec.Message = text;
    ShowMessageDialog(spec);
}

int ShowModalDialog(QDialog& dialog) {
    // Transient for the main window: centred over it and raised with it, still application-modal.
    if (dialog.parentWidget() == nullptr) Window::GiveToMainWindow(dialog);
    // Only a non-modal dialog is raised to application-modal; window modality set by the caller is
    // kept.
    if (dialog.windowModality() == Qt::NonModal) dialog.setWindowModality(Qt::ApplicationModal);
    QPointer<QDialog> guard(&dialog);
    Waiter waiter;
    // Both finished and destroyed wake the waiter, so a dialog deleted without finishing does not
    // leave the wait open. Context() ties the connections to the waiter's lifetime.
    QObject::connect(&dialog, &QDialog::finished, waiter.Context(), [&waiter] { waiter.Wake(); });
    QObject::connect(&dialog, &QObject::destroyed, waiter.Context(), [&waiter] { waiter.Wake(); });
    dialog.show();
    // The observer runs after show and after the connections exist, so an answer it gives at once
    // still reaches the handlers.
    if (Observer()) Observer()(dialog);
    waiter.Wait();
    // A dialog destroyed while shown counts as Rejected.
    return guard != nullptr ? guard->result() : QDialog::Rejected;
}

bool ShowURL(const QString& address) { return Open(QUrl(address)); }

bool LaunchFile(const std::filesystem::path& path) {
    // The local path becomes a file URL, so LaunchFile and ShowURL share the same opener seam.
    return Open(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}
