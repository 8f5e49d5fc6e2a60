// Listbox.
#include "framework/listbox.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "framework/graphics.h"
#include "framework/unhandled_exception.h"

namespace {
// Horizontal inset in pixels on both sides of the default cell text; it is also the x handed to
// Event_CellTextPaint.
constexpr int kTextMargin = 4;
// The row tag is kept as item data on column 0 under this role, one past Qt::UserRole, so it never
// mixes with the text shown in the cell.
constexpr int kRowTagRole = Qt::UserRole + 1;
}  // namespace

// Paints each cell in two stages, background then text. Each stage is offered first to the list's
// virtual event and drawn the standard way only when that event returns false or throws.
class Listbox::CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(Listbox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        // Fills opt with the index's text, font, alignment and state; the selected test and both
        // default drawings read from it.
        initStyleOption(&opt, index);
        const int row = index.row();
        const int column = index.column();
        const bool selected = (opt.state & QStyle::State_Selected) != 0;

        bool painted = false;
        // An exception from the subclass goes to HandleUnhandledException and never into Qt's
        // painting; painted stays false, so the standard background is still drawn.
        try {
            Graphics g(*painter, opt.rect);
            painted = list_->Event_CellBackgroundPaint(g, row, column);
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
        if (!painted) {
            // opt.widget may be null; the application's style is used then.
            QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        }

        const QFontMetrics metrics(opt.font);
        const int x = kTextMargin;
        // Only the rect's height is used, so x and y count from the cell's corner; y is a baseline
        // that centres the text: height 20, ascent 12 and descent 3 give (20 + 12 - 3) / 2 = 14.
        const int y = (opt.rect.height() + metrics.ascent() - metrics.descent()) / 2;
        QColor textColor = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        bool drawn = false;
        try {
            Graphics g(*painter, opt.rect);
            g.SetForeColor(textColor);
            drawn = list_->Event_CellTextPaint(g, row, column, x, y);
            // Read back even when the handler returns false, so a colour it sets is the one the
            // default text uses.
            textColor = g.ForeColor();
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
        if (!drawn) {
            // save and restore keep this pen and font from reaching the next cell's painting.
            painter->save();
            painter->setPen(textColor);
            painter->setFont(opt.font);
            const QRect textRect = opt.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
            // Text wider than the cell minus both margins is cut with an ellipsis on the right.
            const QString text = metrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
            // AlignVCenter is added to the column's alignment so the text sits in the vertical
            // middle whatever horizontal alignment was set.
            painter->drawText(textRect, static_cast<int>(opt.displayAlignment | Qt::AlignVCenter), text);
            painter->restore();
        }
    }

private:
    Listbox* list_;
};

// A flat, single-selection list: no tree decorations, whole rows selected, no editing in place,
// and fixed column widths driven by SetColumnWidths rather than by the user or the header.
Listbox::Listbox(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    // No focus frame on the current row: over an unselected row it looks like a selection. The
    // focus shows in the list's frame and in how a subclass paints its selection.
    setAllColumnsShowFocus(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Parented to the list, so it is deleted with it.
    setItemDelegate(new CellDelegate(this));
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsClickable(true);
    // Change is read at each signal, so it may be bound after construction.
    QObject::connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!Change) return;
        try {
            Change();
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
    });
    QObject::connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A bound HeaderPressed returning true stops the sort; unbound or throwing, the rows are
        // sorted ascending by the clicked column.
        if (!Raise(HeaderPressed, column)) sortItems(column, Qt::AscendingOrder);
    });
}

Listbox::~Listbox() = default;

void Listbox::SetColumnCount(int count) {
    setColumnCount(count);
    // New columns start left-aligned; alignments_ is what AddRow gives each new row.
    alignments_.resize(count, Qt::AlignLeft);
    ApplyColumnWidths();
}

void Listbox::SetColumnWidths(const QString& widths) {
    columnWidths_ = widths;
    ApplyColumnWidths();
}

// Run again at every resize so percentages follow the viewport: "50%,25%,25%" on 400 pixels gives
// 200, 100 and 100. Parts beyond the column count are ignored, columns without a part keep their
// width, and a part that does not parse or comes to 0 or less leaves its column as it is.
void Listbox::ApplyColumnWidths() {
    const QStringList parts = columnWidths_.split(',', Qt::SkipEmptyParts);
    const int available = viewport()->width();
    for (int column = 0; column < columnCount() && column < parts.size(); ++column) {
        QString part = parts[column].trimmed();
        int width = 0;
        if (part.endsWith('%')) {
            part.chop(1);
            // Truncated toward zero: 33% of 250 pixels is 82.5, set as 82.
            width = static_cast<int>(available * part.toDouble() / 100.0);
        } else {
            width = part.toInt();
        }
        if (width > 0) setColumnWidth(column, width);
    }
}

void Listbox::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    ApplyColumnWidths();
}

void Listbox::SetHeading(int column, const QString& text) {
    QTreeWidgetItem* head = headerItem();
    head->setText(column, text);
}

void Listbox::SetColumnAlignment(int column, Qt::Alignment alignment) {
    if (column < 0) return;
    // An alignment may come before SetColumnCount; the vector grows to hold it, with left
    // alignment for any columns in between.
    if (column >= alignments_.size()) alignments_.resize(column + 1, Qt::AlignLeft);
    alignments_[column] = alignment;
    // Existing rows are changed here; rows added later get the alignment in AddRow.
    for (int row = 0; row < ListCount(); ++row) topLevelItem(row)->setTextAlignment(column, alignment);
}

void Listbox::AddRow(const QString& firstCell) {
    // Made with the list as its view, the item is appended as the last top-level row.
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, firstCell);
    // Only columns with a stored alignment are set; the rest keep the item's default.
    for (int column = 0; column < alignments_.size(); ++column) item->setTextAlignment(column, alignments_[column]);
}

// An out-of-range row gives an empty string; the setters below likewise do nothing for a row that
// does not exist.
QString Listbox::Cell(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr ? item->text(column) : QString();
}

void Listbox::SetCell(int row, int column, const QString& text) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setText(column, text);
}

QString Listbox::RowTag(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr ? item->data(0, kRowTagRole).toString() : QString();
}

void Listbox::SetRowTag(int row, const QString& tag) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setData(0, kRowTagRole, tag);
}

// takeTopLevelItem gives null for a row out of range, and deleting null does nothing.
void Listbox::RemoveRow(int row) { delete takeTopLevelItem(row); }

void Listbox::DeleteAllRows() { clear(); }

bool Listbox::Selected(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr && item->isSelected();
}

void Listbox::SetSelected(int row, bool selected) {
    if (QTreeWidgetItem* item = topLevelItem(row)) item->setSelected(selected);
}

// Scans from row 0; under single selection this is the one selected row.
int Listbox::ListIndex() const {
    for (int row = 0; row < ListCount(); ++row) {
        if (topLevelItem(row)->isSelected()) return row;
    }
    return -1;
}

// With rows, the first row's real height, which stands for all since heights are uniform; with
// none, the height the delegate gives a row showing "X", so empty places still have a pitch.
int Listbox::RowHeight() const {
    if (ListCount() > 0) return visualItemRect(topLevelItem(0)).height();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = "X";
    return itemDelegate()->sizeHint(option, QModelIndex()).height();
}

void Listbox::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    PaintEmptyRowBackgrounds();
    // Drawn after the rows so the drop line lies on top of them; dropIndicatorY_ is set by the
    // drag handling.
    if (dropIndicatorY_ >= 0) {
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawLine(0, dropIndicatorY_, viewport()->width(), dropIndicatorY_);
    }
}

void Listbox::PaintEmptyRowBackgrounds() {
    const int height = RowHeight();
    if (height <= 0) return;
    // Places start just below the last row, or at the viewport's top when the list is empty.
    int top = ListCount() > 0 ? visualItemRect(topLevelItem(ListCount() - 1)).bottom() + 1 : 0;
    QPainter painter(viewport());
    // Row numbers go on from ListCount, so a handler tells places from real rows by row >=
    // ListCount(). Viewport height 200, last row bottom 59 and pitch 20 give places at 60, 80 up
    // to 180: seven of them.
    for (int row = ListCount(); top < viewport()->height(); ++row, top += height) {
        for (int column = 0; column < columnCount(); ++column) {
            if (isColumnHidden(column)) continue;
            try {
                // The handler's result is ignored here: a place it does not paint stays as the
                // tree left it.
                Graphics g(painter, QRect(columnViewportPosition(column), top, columnWidth(column), height));
                Event_CellBackgroundPaint(g, row, column);
            } catch (...) {
                HandleUnhandledException(std::current_exception());
            }
        }
    }
}

void Listbox::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const QRect cell = visualRect(index);
        // x and y count from the cell's corner: a press at (130, 45) in a cell starting at (100,
        // 40) gives 30 and 5. When handled, the tree never sees the press, so no selection or drag
        // starts.
        if (Raise(CellClick, index.row(), index.column(), pos.x() - cell.x(), pos.y() - cell.y())) {
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void Listbox::keyPressEvent(QKeyEvent* event) {
    QString key = event->text();
    // Delete and Backspace are given fixed characters whatever text the platform reports for them.
    if (event->key() == Qt::Key_Delete) key = QString(QChar(0x7F));
    else if (event->key() == Qt::Key_Backspace) key = QString(QChar(0x08));
    // Keys without text, such as arrows, never reach KeyDown and go straight to the tree's own
    // handling.
    if (!key.isEmpty() && Raise(KeyDown, key)) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// The defaults paint nothing and return false, so the delegate draws the standard way.
bool Listbox::Event_CellBackgroundPaint(Graphics&, int, int) { return false; }
bool Listbox::Event_CellTextPaint(Graphics&, int, int, int, int) { return false; }

void Listbox::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    try {
        Event_GotFocus();
    } catch (...) {
        HandleUnhandledException(std::current_exception());
    }
    // The whole viewport is repainted because a subclass's painting may depend on the focus.
    viewport()->update();
}

void Listbox::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    try {
        Event_LostFocus();
    } catch (...) {
        HandleUnhandledException(std::current_exception());
    }
    viewport()->update();
}
