// OpenDialog.
#include "framework/open_dialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

#include "framework/dialogs.h"
#include "framework/file_type.h"

std::unique_ptr<FolderItem> OpenDialog::ShowModalWithin(QWidget* parent) const {
    // QPointer becomes null if the dialog is deleted while ShowModalDialog runs its modal loop
    // (for example along with its parent), and the check after that call relies on this.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, Title, QString::fromStdString(InitialDirectory.string()));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!Filter.empty()) {
        QStringList names, patterns;
        // All types share one filter entry, and null entries are skipped; types A with ".a" and B
        // with ".b" give "A, B (*.a *.b)".
        for (const FileType* type : Filter) {
            if (type == nullptr) continue;
            names << type->Name;
            for (const QString& extension : type->ExtensionList()) patterns << "*" + extension;
        }
        dialog->setNameFilter(names.join(", ") + " (" + patterns.join(' ') + ")");
    }
    // With a parent the dialog blocks only that window; without one it blocks the whole
    // application.
    dialog->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    const int result = ShowModalDialog(*dialog);
    std::unique_ptr<FolderItem> chosen;
    if (dialog != nullptr) {
        const QStringList files = dialog->selectedFiles();
        // Only an accepted dialog with a selection yields an item; cancelling, or a dialog that is
        // gone, returns nullptr.
        if (result == QDialog::Accepted && !files.isEmpty())
            chosen = std::make_unique<FolderItem>(files.first().toStdString());
        delete dialog;
    }
    return chosen;
}
