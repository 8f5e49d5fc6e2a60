// Listbox: reordering rows by dragging them, and drops of files.
#include <algorithm>

#include <QByteArray>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "framework/drag_item.h"
#include "framework/listbox.h"
#include "framework/unhandled_exception.h"

namespace {
// A row drag names its list and its row: "<list address> <row>".
constexpr char kRowMimeType[] = "application/x-korvane-listbox-row";
}  // namespace

// dragReorder_ is what DraggedRow checks before it takes any row drag; drops are enabled on the
// viewport too, since the view's drag events arrive there.
void Listbox::EnableDragReorder() {
    dragReorder_ = true;
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The list paints its own indicator: a line between rows, never onto one.
    setDropIndicatorShown(false);
}

// Types add up; AcceptedFiles takes a file that matches any one of them.
void Listbox::AcceptFileDrop(const FileType& type) {
    fileDropTypes_.push_back(type);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

// The list's address goes with the row so DraggedRow can tell this list's drags from another's.
// The new object is given to QDrag in startDrag.
QMimeData* Listbox::RowDragData(int row) const {
    auto* data = new QMimeData;
    data->setData(kRowMimeType, QByteArray::number(reinterpret_cast<quintptr>(this)) + ' ' + QByteArray::number(row));
    return data;
}

int Listbox::DraggedRow(const QMimeData& data) const {
    if (!dragReorder_ || !data.hasFormat(kRowMimeType)) return -1;
    const QList<QByteArray> parts = data.data(kRowMimeType).split(' ');
    // A drag from another list carries another address and is refused; the row is checked against
    // the current count as well.
    if (parts.size() != 2 || parts[0] != QByteArray::number(reinterpret_cast<quintptr>(this))) return -1;
    bool ok = false;
    const int row = parts[1].toInt(&ok);
    return ok && row >= 0 && row < ListCount() ? row : -1;
}

std::vector<FolderItem> Listbox::AcceptedFiles(const QMimeData& data) const {
    std::vector<FolderItem> files;
    if (fileDropTypes_.empty()) return files;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        // encodeName gives the path in the local file system's encoding for FolderItem's
        // std::string.
        FolderItem item(QFile::encodeName(url.toLocalFile()).toStdString());
        const bool typed = std::any_of(fileDropTypes_.begin(), fileDropTypes_.end(),
                                       [&item](const FileType& type) { return type.Matches(item.Path()); });
        // Folders are kept whatever the types, for DropObject to judge.
        if (typed || item.Directory()) files.push_back(std::move(item));
    }
    return files;
}

int Listbox::InsertionRow(const QPoint& pos) const {
    const QModelIndex index = indexAt(pos);
    // Off every row: above the top goes before row 0, anywhere else, such as the empty space below
    // the rows, after the last row.
    if (!index.isValid()) return pos.y() < 0 ? 0 : ListCount();
    const QRect rect = visualRect(index);
    // The upper half of a row inserts before it, the lower half after: a row from y 40 to 59 has
    // its centre at 49, so y 45 gives that row and y 52 the next.
    return pos.y() < rect.center().y() ? index.row() : index.row() + 1;
}

void Listbox::SetDropIndicator(int y) {
    // dragMoveEvent calls this at every move; an unchanged line causes no repaint.
    if (y == dropIndicatorY_) return;
    dropIndicatorY_ = y;
    viewport()->update();
}

void Listbox::startDrag(Qt::DropActions) {
    const int row = currentIndex().row();
    // No drag when reordering is off, when there is no current row, or when a bound DragRow
    // returns true.
    if (!dragReorder_ || row < 0 || Raise(DragRow, row)) return;
    // Our own drag, not the view's: the view would remove the rows after a move.
    auto* drag = new QDrag(this);
    drag->setMimeData(RowDragData(row));
    // exec runs until the drop or cancel, so the line is cleared afterwards however the drag
    // ended.
    drag->exec(Qt::MoveAction);
    SetDropIndicator(-1);
}

void Listbox::dragEnterEvent(QDragEnterEvent* event) {
    if (DraggedRow(*event->mimeData()) >= 0) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (!AcceptedFiles(*event->mimeData()).empty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Listbox::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (DraggedRow(*event->mimeData()) >= 0) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        const int before = InsertionRow(pos);
        // The line goes at the top of the row it would come before, at the bottom of the last row
        // when after it, or at 0 in an empty list.
        if (ListCount() == 0) SetDropIndicator(0);
        else if (before < ListCount()) SetDropIndicator(visualItemRect(topLevelItem(before)).top());
        else SetDropIndicator(visualItemRect(topLevelItem(ListCount() - 1)).bottom());
        const int margin = autoScrollMargin();
        // The tree's own drag handling is bypassed, so scrolling near the top and bottom edges has
        // to be started here.
        if (hasAutoScroll() && (pos.y() < margin || pos.y() > viewport()->height() - margin)) startAutoScroll();
    } else if (!AcceptedFiles(*event->mimeData()).empty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Listbox::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropIndicator(-1);
    event->accept();
}

void Listbox::dropEvent(QDropEvent* event) {
    SetDropIndicator(-1);
    const int dragged = DraggedRow(*event->mimeData());
    if (dragged >= 0) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        const int before = InsertionRow(event->position().toPoint());
        // The position counts after the dragged row is taken out: row 1 dropped before row 4 gives
        // 3; a drop just above or below its own row gives its own index and moves nothing.
        const int position = before > dragged ? before - 1 : before;
        if (position != dragged) DropDraggedRow(dragged, position);
        return;
    }
    std::vector<FolderItem> files = AcceptedFiles(*event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The handler may wait (for a refill, say); the drag source is answered first.
    const int action = event->dropAction();
    // Deferred to the event loop so the drop returns first; with the list as context, Qt drops the
    // call if the list is destroyed before it runs.
    QTimer::singleShot(0, this, [this, files = std::move(files), action]() mutable {
        if (!DropObject) return;
        DragItem item(std::move(files));
        try {
            DropObject(item, action);
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
    });
}

void Listbox::DropDraggedRow(int row, int newPosition) {
    if (row < 0 || row >= ListCount()) return;
    // The method is public, so the target is kept to an existing index: 10 in a five-row list
    // becomes 4.
    newPosition = std::clamp(newPosition, 0, ListCount() - 1);
    // parentRow is always -1 here. A handler returning true has taken over the move, and the list
    // changes nothing.
    if (Raise(DragReorderRows, newPosition, -1)) return;
    QTreeWidgetItem* item = takeTopLevelItem(row);
    insertTopLevelItem(newPosition, item);
    // The moved row becomes the current item.
    setCurrentItem(item);
}
