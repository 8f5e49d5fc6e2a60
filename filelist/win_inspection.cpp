// The inspection sheet.
#include "filelist/win_inspection.h"

#include <QComboBox>
#include <QLabel>

#include "filelist/list_rules.h"
#include "filelist/self_resizing_push_button.h"
#include "filelist/standard_buttons.h"
#include "framework/anchored_layout.h"
#include "framework/dialogs.h"
#include "shell/debug_globals.h"

// The sheet is built without a parent; Display reparents it to the window it must block.
winInspection::winInspection() : QDialog(nullptr) {
    setWindowTitle("Inspection Summary");
    auto* layout = new AnchoredLayout(this, QSize(449, 146));

    // The buttons fill the bottom right corner: 240 + 209 = 449 and 92 + 54 = 146, the designed
    // size.
    standardButtons1_ = new StandardButtons;
    layout->AddControl(standardButtons1_, QRect(240, 92, 209, 54), 0);
    // The placeholder text is replaced by Display before the sheet is shown.
    lblUnknown_ = new QLabel("xxx unknown files were found.  Remove them?");
    lblUnknown_->setTextFormat(Qt::PlainText);
    layout->AddControl(lblUnknown_, QRect(20, 14, 334, 20), 0);
    popRemove_ = new QComboBox;
    popRemove_->addItems({"Yes", "No"});
    // Yes is preselected, so OK removes the unknown files unless the user picks No.
    popRemove_->setCurrentIndex(0);
    layout->AddControl(popRemove_, QRect(366, 14, 63, 20), 0);
    lblMultiple_ = new QLabel("Multiple bit rates were found.  Choose the bit rate to keep:");
    lblMultiple_->setTextFormat(Qt::PlainText);
    lblMultiple_->setWordWrap(true);
    lblMultiple_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->AddControl(lblMultiple_, QRect(20, 46, 334, 34), 0);
    popBitRates_ = new QComboBox;
    layout->AddControl(popBitRates_, QRect(366, 52, 63, 20), 0);

    // Tab moves from Cancel into the two pop-ups; the OK to Cancel step is set inside
    // StandardButtons.
    setTabOrder(standardButtons1_->CancelButton(), popRemove_);
    setTabOrder(popRemove_, popBitRates_);
    resize(449, 146);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    standardButtons1_->CancelButtonAction = [this] { StandardButtons1_CancelButtonAction(); };
    standardButtons1_->OkButtonAction = [this] { StandardButtons1_OkButtonAction(); };
    // The handlers are assigned before the Open event is raised. Open itself is not assigned here,
    // so raising it does nothing.
    standardButtons1_->Event_Open();
}

// m_DoChanges is stored before done(), so Display reads the answer once the modal wait returns.
void winInspection::Finish(bool doChanges, const char* location) {
    try {
        m_DoChanges = doChanges;
        done(doChanges ? QDialog::Accepted : QDialog::Rejected);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), location);
    }
}

void winInspection::StandardButtons1_CancelButtonAction() {
    Finish(false, "winInspection.Controls.StandardButtons1.CancelButtonAction");
}

void winInspection::StandardButtons1_OkButtonAction() {
    Finish(true, "winInspection.Controls.StandardButtons1.OkButtonAction");
}

// Escape and the close box go through Cancel, so m_DoChanges is false and Display returns false.
void winInspection::reject() { StandardButtons1_CancelButtonAction(); }

bool winInspection::Display(QWidget* parent, int unknownCount, const std::vector<std::string>& rates,
                            bool& removeUnknown, QString& keepRate) {
    try {
        lblUnknown_->setText(QString::fromStdString(ListRules::UnknownFilesText(unknownCount)));
        // With no unknown files the choice is forced to No and disabled. removeUnknown stays false
        // anyway because of the unknownCount > 0 test.
        if (unknownCount == 0) {
            lblUnknown_->setEnabled(false);
            popRemove_->setEnabled(false);
            popRemove_->setCurrentIndex(1);
        }
        // With one rate or none, the pop-up stays empty and keepRate is not touched after OK.
        if (rates.size() > 1) {
            for (const std::string& row : ListRules::RatePopupRows(rates)) popBitRates_->addItem(QString::fromStdString(row));
            // No rate is chosen until the user picks one; without a choice every rate stays.
            popBitRates_->setCurrentIndex(-1);
        } else {
            lblMultiple_->setEnabled(false);
            popBitRates_->setEnabled(false);
            lblMultiple_->setText("All bit rates are the same.");
        }
        // Qt has no sheets on Linux: a dialog that blocks only its parent window.
        setParent(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
        setWindowModality(Qt::WindowModal);
        standardButtons1_->OkButton()->setFocus();
        // Blocks until Finish calls done from OK, Cancel or reject.
        ShowModalDialog(*this);
        if (m_DoChanges) {
            removeUnknown = unknownCount > 0 && popRemove_->currentText().compare("Yes", Qt::CaseInsensitive) == 0;
            // When no row was chosen the current index is -1, so keepRate becomes empty.
            if (popBitRates_->count() > 0) keepRate = popBitRates_->currentText();
        }
        return m_DoChanges;
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "winInspection.Methods.Display");
    }
    // After a reported exception the answer is false, as after Cancel.
    return false;
}
