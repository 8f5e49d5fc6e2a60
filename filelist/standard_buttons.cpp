// StandardButtons.
#include "filelist/standard_buttons.h"

#include "filelist/self_resizing_push_button.h"
#include "framework/anchored_layout.h"

// The container keeps a fixed 209 x 54 size, the same rectangle winInspection gives it. It takes
// no focus itself, so Tab lands directly on its buttons.
StandardButtons::StandardButtons(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new AnchoredLayout(this, QSize(209, 54));
    okButton_ = new SelfResizingPushButton("OK");
    okButton_->setObjectName("OkButton");
    // Return and Enter push OK.
    okButton_->setDefault(true);
    cancelButton_ = new SelfResizingPushButton("Cancel");
    cancelButton_->setObjectName("CancelButton");
    // Cancel never becomes the default when it gets focus, so Return still pushes OK while Cancel
    // has focus.
    cancelButton_->setAutoDefault(false);
    // OK is added first but sits to the right of Cancel (x 112 against 20). Focus order comes from
    // the setTabOrder call below, not from position.
    layout->AddControl(okButton_, QRect(112, 14, 80, 20), 0);
    layout->AddControl(cancelButton_, QRect(20, 14, 80, 20), 0);
    setTabOrder(okButton_, cancelButton_);
    setFixedSize(209, 54);
    connect(okButton_, &QPushButton::clicked, this, [this] { OkButton_Action(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelButton_Action(); });
}

void StandardButtons::EnableOkButton(bool enable) { okButton_->setEnabled(enable); }

// Each handler is optional: with none assigned, a click does nothing.
void StandardButtons::OkButton_Action() {
    if (OkButtonAction) OkButtonAction();
}

void StandardButtons::CancelButton_Action() {
    if (CancelButtonAction) CancelButtonAction();
}

void StandardButtons::Event_Open() {
    if (Open) Open();
}
