// The message-log window.
#include "shell/win_debug.h"

#include <algorithm>

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

#include "framework/anchored_layout.h"

namespace {

// A QPointer becomes null once the closed log is deleted, so the next Instance call builds a new,
// empty log.
QPointer<winDebug>& TheInstance() {
    static QPointer<winDebug> instance;
    return instance;
}

// The test clock lives in a function-local static. While it is empty, Append stamps entries with
// the current local time.
std::function<QDateTime()>& Clock() {
    static std::function<QDateTime()> clock;
    return clock;
}

constexpr const char* kLineEnd = "\n";

// Where a top-level widget's frame goes to centre it over window, kept within the screen's free
// area. Before its first show a widget's frame is not known: window's frame margins stand in.
QPoint CentredOver(const QWidget& widget, const QWidget& window) {
    // Before its first show, the widget's frame is its size plus the window's frame margins.
    // Example: a 448 by 292 log over a 1000 by 700 window with a 1000 by 740 frame gives a frame
    // of 448 by 332.
    QRect frame(QPoint(), widget.size() + (window.frameGeometry().size() - window.size()));
    frame.moveCenter(window.frameGeometry().center());
    if (const QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        // The frame is clamped into the free area, and area.right() + 1 is the area's exclusive
        // right edge. Example: with an area of 0..1919 and a left edge of 1600, min(1600, 1920 -
        // 448) gives 1472. If the frame is wider than the area, the outer max keeps its left edge
        // on screen.
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    }
    return frame.topLeft();
}

}  // namespace

void winDebug::SetClockForTesting(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

winDebug* winDebug::Existing() { return TheInstance(); }

winDebug* winDebug::Instance() {
    if (TheInstance() == nullptr) {
        TheInstance() = new winDebug;
        TheInstance()->StayAboveMainWindow();
        TheInstance()->show();
    }
    return TheInstance();
}

void winDebug::StayAboveMainWindow() {
    const bool shown = isVisible();
    // When the log cannot become transient for the main window, its visibility and position stay
    // unchanged.
    if (!BecomeTransientForMainWindow()) return;
    // A visible log keeps its place. A hidden one is centred now, and Instance shows it just after
    // this call.
    if (shown) show();
    else move(CentredOver(*this, *MainWindow()));
}

// Of the tool type: as for a dialog, Qt passes its transient parent on to X11 (without a parent, a
// hidden window of the program's own).
winDebug::winDebug() : Window(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                           Qt::WindowMinMaxButtonsHint) {
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle("Korvane Message Log");
    auto* content = new QWidget(this);
    setCentralWidget(content);
    // The controls' rects below are given in this 448 by 292 design size, which matches the resize
    // further down.
    auto* layout = new AnchoredLayout(content, QSize(448, 292));

    QFont buttonFont = font();
    buttonFont.setPointSize(12);
    btnClose_ = new QPushButton("Close");
    btnClose_->setFont(buttonFont);
    btnClose_->setAutoDefault(false);
    btnClose_->setDefault(false);
    btnCopy_ = new QPushButton("Copy");
    btnCopy_->setFont(buttonFont);
    btnCopy_->setAutoDefault(false);
    // Copy starts disabled; txtLog_SelChange enables it whenever the log holds a selection.
    btnCopy_->setEnabled(false);
    txtLog_ = new QPlainTextEdit;
    txtLog_->setFont(QFont("Verdana", 10));
    txtLog_->setTabChangesFocus(true);
    txtLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtLog_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtLog_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette palette = txtLog_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    // Fixed white and black colours keep the log readable under any palette.
    txtLog_->setPalette(palette);

    using A = AnchoredLayout;
    // The buttons follow the lower-right corner, and the log, anchored on all four sides, grows
    // with the window. The margins are 448 - (359 + 69) = 20 at the right and 292 - (252 + 20) =
    // 20 at the bottom.
    layout->AddControl(btnClose_, QRect(359, 252, 69, 20), A::Right | A::Bottom);
    layout->AddControl(btnCopy_, QRect(278, 252, 69, 20), A::Right | A::Bottom);
    layout->AddControl(txtLog_, QRect(20, 14, 408, 226), A::Left | A::Top | A::Right | A::Bottom);
    // Tab moves from Close to Copy to the log. setTabChangesFocus lets Tab leave the log instead
    // of inserting a tab.
    setTabOrder(btnClose_, btnCopy_);
    setTabOrder(btnCopy_, txtLog_);

    resize(448, 292);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    // btnClose_Action closes the window, and WA_DeleteOnClose then deletes it.
    QObject::connect(btnClose_, &QPushButton::clicked, this, [this] { btnClose_Action(); });
    QObject::connect(btnCopy_, &QPushButton::clicked, this, [this] { btnCopy_Action(); });
    QObject::connect(txtLog_, &QPlainTextEdit::selectionChanged, this, [this] { txtLog_SelChange(); });
    AddMenuHandlers();
}

void winDebug::btnClose_Action() { close(); }

void winDebug::btnCopy_Action() {
    QString selected = txtLog_->textCursor().selectedText();
    // selectedText separates paragraphs with U+2029; replacing that character puts plain line ends
    // on the clipboard.
    selected.replace(QChar::ParagraphSeparator, '\n');
    QGuiApplication::clipboard()->setText(selected);
}

void winDebug::txtLog_SelChange() { btnCopy_->setEnabled(!txtLog_->textCursor().selectedText().isEmpty()); }

void winDebug::AddMenuHandlers() {
    AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
}

bool winDebug::_EditCopy_Action() { return false; }

void winDebug::Append(const QString& text) {
    // The test clock is used when one is set, else the current local date and time.
    const QDateTime now = Clock() ? Clock()() : QDateTime::currentDateTime();
    QString entry = now.toString("yyyy-MM-dd HH:mm:ss") + ": " + text;
    // A later entry becomes "\n\n<stamp>: text", which leaves one blank line between entries; the
    // first entry gets no leading line ends.
    if (!txtLog_->toPlainText().isEmpty()) entry = QString(kLineEnd) + kLineEnd + entry;
    QTextCursor cursor = txtLog_->textCursor();
    // The cursor is moved to the end first, so the entry goes after all existing text wherever the
    // user's cursor or selection was. This also drops the user's selection.
    cursor.movePosition(QTextCursor::End);
    txtLog_->setTextCursor(cursor);
    txtLog_->insertPlainText(entry);
}
