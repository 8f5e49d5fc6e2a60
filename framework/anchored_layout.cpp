// AnchoredLayout.
#include "framework/anchored_layout.h"

#include <QWidget>
#include <QWidgetItem>

// Zero margins make the rectangle given to setGeometry the whole container, so the designed
// positions apply unchanged at the designed size.
AnchoredLayout::AnchoredLayout(QWidget* container, QSize designedSize) : QLayout(container), designed_(designedSize) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so the QWidgetItem wrappers are deleted here; the widgets themselves
// belong to the container.
AnchoredLayout::~AnchoredLayout() {
    for (auto& entry : entries_) delete entry.item;
}

void AnchoredLayout::AddControl(QWidget* widget, const QRect& designed, int anchors) {
    // addChildWidget makes the widget a child of the container; invalidate asks for a new layout
    // pass so the control is placed at once.
    addChildWidget(widget);
    entries_.append({new QWidgetItem(widget), designed, anchors});
    invalidate();
}

// Items added through QLayout keep their current geometry as the designed rectangle and are
// anchored left and top, so they never move or stretch.
void AnchoredLayout::addItem(QLayoutItem* item) { entries_.append({item, item->geometry(), Left | Top}); }

QLayoutItem* AnchoredLayout::itemAt(int index) const {
    return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* AnchoredLayout::takeAt(int index) {
    if (index < 0 || index >= entries_.size()) return nullptr;
    // The item goes to the caller, and since it leaves entries_ the destructor will not delete it.
    return entries_.takeAt(index).item;
}

void AnchoredLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // dx and dy are the growth over the designed size, negative when smaller. Designed 400 wide
    // and now 500 gives dx 100: a Right-only control at x 300 moves to 400, and a Left|Right
    // control 200 wide grows to 300.
    const int dx = rect.width() - designed_.width();
    const int dy = rect.height() - designed_.height();
    for (const auto& entry : entries_) {
        QRect r = entry.designed;
        const bool left = entry.anchors & Left, right = entry.anchors & Right;
        const bool top = entry.anchors & Top, bottom = entry.anchors & Bottom;
        // With neither Left nor Right set, the control keeps its designed x and width.
        if (left && right) r.setWidth(r.width() + dx);
        else if (right) r.translate(dx, 0);
        if (top && bottom) r.setHeight(r.height() + dy);
        else if (bottom) r.translate(0, dy);
        // Designed rectangles are relative to the container, so each is shifted by rect's top-left
        // corner.
        entry.item->setGeometry(r.translated(rect.topLeft()));
    }
}
