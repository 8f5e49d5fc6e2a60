// The tag sheet: its controls at their designed places, the accelerators, the comment popup and OK.
#include "stitch/win_mp3_info.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "framework/dialogs.h"
#include "shell/debug_globals.h"

namespace {

// The base font's family is kept, while the pixel size and weight are forced. Italic and underline
// are cleared so that no style inherited from the dialog's font carries over.
QFont SystemFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

// The combo is editable so the user can type a value not in its rows. NoInsert keeps typed text
// out of the row list, and having no completer stops typed text from being completed to a row.
QComboBox* NewComboBox(QWidget* parent, const QRect& bounds, const QFont& font) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setFont(font);
    combo->setGeometry(bounds);
    return combo;
}

}  // namespace

// This is empty unless set, and each handler tests it before calling.
std::function<void(const char*)> winMP3Info::BeforeHandler;

winMP3Info::lbl::lbl(int index, const QString& caption, winMP3Info* window)
    : QLabel(caption, window), index_(index), window_(window) {}

bool winMP3Info::lbl::event(QEvent* e) {
    // The mnemonic's shortcut arrives here; the window decides where the focus goes.
    if (e->type() == QEvent::Shortcut) {
        window_->lbl_AcceleratorKey(*this);
        return true;
    }
    return QLabel::event(e);
}

winMP3Info::winMP3Info(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
    setWindowTitle("MP3 Information");
    setFixedSize(580, 365);
    setSizeGripEnabled(false);
    setWindowModality(Qt::WindowModal);
    CreateControls();
}

void winMP3Info::CreateControls() {
    const QFont small = SystemFont(font(), 11, true);
    const QFont system = SystemFont(font(), 13, false);
    // labels_ is filled in creation order, and the loop at the end pairs labels_[i] with
    // fields[i]. The label indexes and the order of the fields array must therefore match.
    auto addLabel = [&](int index, const QString& caption, const QRect& bounds) {
        auto* label = new lbl(index, caption, this);
        label->setFont(small);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(bounds);
        labels_.push_back(label);
    };
    auto addPlain = [&](const QString& caption, const QRect& bounds) {
        auto* label = new QLabel(caption, this);
        label->setFont(SystemFont(font(), 11, false));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(bounds);
        return label;
    };
    // Creation order is the tab order.
    addLabel(0, "&Name:", {20, 14, 100, 20});
    cboName_ = NewComboBox(this, {20, 34, 540, 20}, system);
    addLabel(1, "&Artist:", {20, 68, 100, 20});
    cboArtist_ = NewComboBox(this, {20, 88, 428, 20}, system);
    addLabel(2, "&Year:", {460, 68, 100, 20});
    cboYear_ = NewComboBox(this, {460, 88, 100, 20}, system);
    addLabel(3, "Al&bum:", {20, 122, 100, 20});
    cboAlbum_ = NewComboBox(this, {20, 142, 428, 20}, system);
    addLabel(4, "&Track Number:", {460, 122, 100, 20});
    cboTrackNumber_ = NewComboBox(this, {460, 142, 40, 20}, system);
    // The "of" label stands between the track number and track count boxes, and the same pattern
    // is used for the disc fields.
    staticText6_ = addPlain("of", {495, 143, 30, 20});
    cboTrackCount_ = NewComboBox(this, {520, 142, 40, 20}, system);
    addLabel(5, "&Genre:", {20, 176, 100, 20});
    cboGenre_ = NewComboBox(this, {20, 196, 428, 20}, system);
    addLabel(6, "&Disc Number:", {460, 176, 100, 20});
    cboDiscNumber_ = NewComboBox(this, {460, 196, 40, 20}, system);
    staticText8_ = addPlain("of", {495, 197, 30, 20});
    cboDiscCount_ = NewComboBox(this, {520, 196, 40, 20}, system);
    addLabel(7, "&Comments:", {20, 229, 100, 20});

    // The popup is a narrow, non-editable combo beside the Comments caption, and its rows are
    // offered for insertion into the text.
    popComments_ = new QComboBox(this);
    popComments_->setFont(system);
    popComments_->setGeometry(95, 225, 25, 20);
    popComments_->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    // A chosen row (even the one already shown) goes into the text; filling the popup does not.
    connect(popComments_, &QComboBox::activated, this, [this](int row) { popComments_Change(row); });

    txtComments_ = new QPlainTextEdit(this);
    txtComments_->setFont(system);
    txtComments_->setGeometry(20, 249, 540, 70);
    // Tab moves the focus on rather than inserting a tab, so the tab order set by creation order
    // still works inside the comment box.
    txtComments_->setTabChangesFocus(true);
    txtComments_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtComments_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtComments_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    btnOK_ = new QPushButton("&OK", this);
    btnOK_->setFont(system);
    btnOK_->setGeometry(491, 331, 69, 20);
    btnOK_->setDefault(true);
    connect(btnOK_, &QPushButton::clicked, this, [this] { btnOK_Action(); });

    // The buddies show the accelerators and register their shortcuts; lbl handles them.
    QWidget* fields[] = {cboName_, cboArtist_, cboYear_, cboAlbum_, cboTrackNumber_, cboGenre_, cboDiscNumber_, txtComments_};
    // There are eight labels and eight fields, so the index i stays within fields.
    for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i]->setBuddy(fields[i]);
}

winMP3Info::lbl* winMP3Info::label(int index) const {
    // The result is nullptr for any index outside the eight labels.
    return index >= 0 && index < static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(index)] : nullptr;
}

void winMP3Info::ShowModalWithin() { ShowModalDialog(*this); }

void winMP3Info::lbl_AcceleratorKey(lbl& label) {
    // An exception from the seam or from moving the focus is reported with the label's index and
    // goes no further.
    try {
        if (BeforeHandler) BeforeHandler("lbl_AcceleratorKey");
        // Each caption's buddy is its field; the comment's is the text, not the popup.
        QWidget* target = label.buddy();
        if (target != nullptr) target->setFocus(Qt::ShortcutFocusReason);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(),
                                      "winMP3Info.Controls.lbl(" + std::to_string(label.Index()) + ").AcceleratorKey");
    }
}

void winMP3Info::popComments_Change(int row) {
    try {
        if (BeforeHandler) BeforeHandler("popComments_Change");
        // Replaces the selection, or goes in at the caret; the rest of the text stays.
        txtComments_->insertPlainText(popComments_->itemText(row));
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "winMP3Info.Controls.popComments.Change");
    }
}

void winMP3Info::btnOK_Action() {
    try {
        if (BeforeHandler) BeforeHandler("btnOK_Action");
        // accept hides the dialog and ends its modal loop with the Accepted result.
        accept();
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "winMP3Info.Controls.btnOK.Action");
    }
}

void winMP3Info::keyPressEvent(QKeyEvent* event) {
    // No button answers Escape: the sheet is left through OK only.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Ignoring the close event keeps Alt+F4 or a system close from dismissing the sheet.
void winMP3Info::closeEvent(QCloseEvent* event) { event->ignore(); }
