// The agreement window.
#include "shell/win_eula.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "framework/anchored_layout.h"
#include "framework/dialogs.h"
#include "shell/agreement_marker.h"
#include "shell/agreement_text.h"
#include "shell/application_support.h"
#include "shell/debug_globals.h"
#include "shell/globals.h"
#include "shell/win_about.h"

namespace {

// A QPointer turns null by itself once the window it points at is deleted, so after a close
// Existing returns nullptr and Instance builds a new window.
QPointer<winEULA>& TheInstance() {
    static QPointer<winEULA> instance;
    return instance;
}

}  // namespace

winEULA* winEULA::Existing() { return TheInstance(); }

// Creates the window when there is none, including after an earlier one was closed and deleted.
winEULA* winEULA::Instance() {
    if (TheInstance() == nullptr) TheInstance() = new winEULA;
    return TheInstance();
}

winEULA::winEULA()
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint) {
    // Closing deletes the window, which also clears the pointer held by TheInstance.
    setAttribute(Qt::WA_DeleteOnClose, true);
    // Closing this window is not counted as closing the last window, so it alone does not end the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("End User License Agreement");
    setSizeGripEnabled(false);
    // No control is anchored: they keep their places when the window is resized.
    auto* layout = new AnchoredLayout(this, QSize(588, 347));

    // One copy of the dialog's font at 12 pixels is shared by all three controls.
    QFont font = this->font();
    font.setPixelSize(12);
    btnDisagree_ = new QPushButton("Disagree");
    btnDisagree_->setObjectName("btnDisagree");
    btnDisagree_->setFont(font);
    btnDisagree_->setDefault(true);  // Return declines
    btnAgree_ = new QPushButton("Agree");
    btnAgree_->setObjectName("btnAgree");
    btnAgree_->setFont(font);
    // With auto-default off, focusing Agree does not make it the default button, so Return still
    // declines.
    btnAgree_->setAutoDefault(false);
    txtEULA_ = new QPlainTextEdit;
    txtEULA_->setObjectName("txtEULA");
    txtEULA_->setFont(font);
    txtEULA_->setReadOnly(true);
    txtEULA_->setPlainText(QString::fromUtf8(AgreementText()));
    txtEULA_->setTabChangesFocus(true);
    txtEULA_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtEULA_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtEULA_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtEULA_->setFrameShape(QFrame::StyledPanel);
    QPalette palette = txtEULA_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    txtEULA_->setPalette(palette);

    layout->AddControl(btnDisagree_, QRect(216, 307, 78, 20), 0);
    layout->AddControl(btnAgree_, QRect(318, 307, 75, 20), 0);
    layout->AddControl(txtEULA_, QRect(20, 14, 548, 273), 0);
    // Tab moves from Disagree to Agree to the text.
    setTabOrder(btnDisagree_, btnAgree_);
    setTabOrder(btnAgree_, txtEULA_);

    resize(588, 347);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The window is centred by its fixed starting size of 588 by 347; with no primary screen it
    // stays where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(588 / 2, 347 / 2));

    // The window is the connections' context, so they are dropped when it is deleted.
    QObject::connect(btnDisagree_, &QPushButton::clicked, this, [this] { btnDisagree_Action(); });
    QObject::connect(btnAgree_, &QPushButton::clicked, this, [this] { btnAgree_Action(); });
    Event_Open();
}

void winEULA::ShowModal() {
    // Focus goes to Disagree before the modal loop starts.
    btnDisagree_->setFocus();
    ShowModalDialog(*this);
}

void winEULA::Event_Open() {}

void winEULA::btnDisagree_Action() {
    try {
        // The flag is set before closing; it is the same flag the stitch run's StopRequested hook
        // and tag step check.
        Globals::m_bQuitting = true;
        close();
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "winEULA.Controls.btnDisagree.Action");
    }
}

void winEULA::btnAgree_Action() {
    // The window is gone (deleted later) once closed: nothing below touches its members.
    try {
        close();
        // The folder lookup, the marker write and the About box all run after the close, so a
        // throw from any of them leaves the window closed.
        const auto folder = modApplicationSupport::UserApplicationSupport();
        AgreementMarker::Write(folder.get());
        winAbout::Instance()->Show();
    } catch (...) {
        // Any exception from the steps above ends here, and the About box is not shown if it came
        // before that step.
        Globals::MessageBox("Agreement",
                            "You will need to move the program to a writable drive before this window will stop "
                            "appearing.");
    }
}
