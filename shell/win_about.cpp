// The About box.
#include "shell/win_about.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include "framework/anchored_layout.h"
#include "framework/application.h"
#include "framework/graphics.h"
#include "framework/picture.h"
#include "framework/unhandled_exception.h"
#include "runtime/runtime_exception.h"
#include "shell/about_texts.h"
#include "shell/bundle_pictures.h"

namespace {

// A QPointer becomes null once the closed box is deleted through WA_DeleteOnClose, so the next
// Instance call builds a new box.
QPointer<winAbout>& TheInstance() {
    static QPointer<winAbout> instance;
    return instance;
}

// The side, in pixels, of both the icon canvas and the composed icon picture.
constexpr int kIconSize = 64;

// The canvas: erased before each paint, then painted by the window.
class IconCanvas : public QWidget {
public:
    explicit IconCanvas(winAbout* owner) : owner_(owner) {
        // The background is filled before each paint, so the icon is drawn on a cleared canvas.
        setAutoFillBackground(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Exceptions from the paint handler, such as the NilObjectException for a missing picture,
        // go to the unhandled-exception handler and do not leave paintEvent.
        try {
            Graphics g(painter, rect());
            owner_->cvsIcon_Paint(g);
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
    }

private:
    // The canvas does not own the window it paints for.
    winAbout* owner_;
};

}  // namespace

winAbout* winAbout::Existing() { return TheInstance(); }

winAbout* winAbout::Instance() {
    // The transient parent is set while the box is still hidden, so StayAboveMainWindow does not
    // show it; the show below is its first.
    if (TheInstance() == nullptr) {
        TheInstance() = new winAbout;
        TheInstance()->StayAboveMainWindow();
        TheInstance()->show();
    }
    return TheInstance();
}

void winAbout::Show() {
    show();
    raise();
    activateWindow();
}

void winAbout::StayAboveMainWindow() {
    const bool shown = isVisible();
    // A box that is already visible is shown, raised and activated again after it becomes
    // transient. A hidden box is left for its caller to show, and if becoming transient fails,
    // nothing is done.
    if (BecomeTransientForMainWindow() && shown) Show();
}

// Of the dialog type: Qt passes a transient parent on to X11 only for the transient types (dialog, tool).
winAbout::winAbout() : Window(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // Closing deletes the box, which also clears the QPointer in TheInstance.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle("About Korvane");
    auto* content = new QWidget(this);
    setCentralWidget(content);
    // The controls' rects below are given in this 285 by 190 design size, which matches the fixed
    // size set later.
    auto* layout = new AnchoredLayout(content, QSize(285, 190));

    // The system font is 13 pixels, the small system font 11.
    QFont bold = font();
    bold.setPixelSize(13);
    bold.setBold(true);
    QFont small = font();
    small.setPixelSize(11);

    cvsIcon_ = new IconCanvas(this);
    cvsIcon_->setObjectName("cvsIcon");
    lblApp_ = new QLabel("Korvane");
    lblApp_->setObjectName("lblApp");
    lblApp_->setFont(bold);
    lblApp_->setAlignment(Qt::AlignCenter);
    lblVersion_ = new QLabel;
    lblVersion_->setObjectName("lblVersion");
    lblVersion_->setFont(small);
    lblVersion_->setAlignment(Qt::AlignCenter);
    lblCopyright_ = new QLabel(QString::fromUtf8(CopyrightNotice()));
    lblCopyright_->setObjectName("lblCopyright");
    lblCopyright_->setFont(small);
    lblCopyright_->setAlignment(Qt::AlignCenter);

    // The controls share one centre line: 110 + 64 / 2 = 142 for the icon and 92 + 100 / 2 = 142
    // for the name, which is half of the 285-pixel width.
    layout->AddControl(cvsIcon_, QRect(110, 14, kIconSize, kIconSize), AnchoredLayout::Left | AnchoredLayout::Top);
    layout->AddControl(lblApp_, QRect(92, 87, 100, 20), AnchoredLayout::Left | AnchoredLayout::Top);
    layout->AddControl(lblVersion_, QRect(67, 111, 150, 20), AnchoredLayout::Left | AnchoredLayout::Top);
    layout->AddControl(lblCopyright_, QRect(42, 136, 200, 45), AnchoredLayout::Left | AnchoredLayout::Top);

    setFixedSize(285, 190);
    // The box is centred on the primary screen's free area. Without a primary screen, its position
    // is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(285 / 2, 190 / 2));
    // The version label is filled once, during construction.
    Event_Open();
}

void winAbout::Event_Open() {
    lblVersion_->setText(QString::fromStdString(AboutVersionText(Application::MajorVersion(), Application::MinorVersion(),
                                                                 Application::BugVersion(),
                                                                 Application::NonReleaseVersion())));
}

Picture winAbout::ComposeIcon(const Picture& picture, const Picture& mask) {
    // The new picture is 64 by 64, so any part of either source beyond 64 pixels is cut off.
    Picture icon(kIconSize, kIconSize);
    {
        QPainter painter(&icon.Image());
        Graphics g(painter, QRect(0, 0, kIconSize, kIconSize));
        g.DrawPicture(picture, 0, 0);
    }
    {
        QPainter painter(&icon.Mask().Image());
        Graphics g(painter, QRect(0, 0, kIconSize, kIconSize));
        g.DrawPicture(mask, 0, 0);
    }
    return icon;
}

void winAbout::cvsIcon_Paint(Graphics& g) {
    // Both pictures are fetched on every paint. The exception thrown for a missing one is caught
    // in the canvas's paintEvent.
    const auto picture = Pictures::about();
    const auto mask = Pictures::aboutmask();
    if (picture == nullptr || mask == nullptr) throw NilObjectException("the About icon is missing from the bundle");
    g.DrawPicture(ComposeIcon(*picture, *mask), 0, 0);
}
