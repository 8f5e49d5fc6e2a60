// What a user does to the main window's list in the tests: clicks, keys, heading clicks, drops,
// dragging rows, pressing tool items and painting.
#pragma once

#include <memory>

#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "filelist/library_list_box.h"
#include "filelist/toolbar1.h"
#include "filelist/win_main.h"
#include "framework/toolbar.h"

namespace test {

inline QPoint RowCentre(LibraryListBox& list, int row) { return list.visualItemRect(list.topLevelItem(row)).center(); }

inline void ClickRow(LibraryListBox& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowCentre(list, row));
}

inline void ClickHeading(LibraryListBox& list, int column) {
    QHeaderView* header = list.header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

// Files dropped from a file manager; the list's handler runs at the event loop's next turn. False
// when the list refuses the drag.
inline bool DropUrls(LibraryListBox& list, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &drop);
    return drop.isAccepted();
}

// Row `row` dragged and dropped below the last row.
inline void DragRowToTheEnd(LibraryListBox& list, int row) {
    const std::unique_ptr<QMimeData> data(list.RowDragData(row));
    const QRect last = list.visualItemRect(list.topLevelItem(list.ListCount() - 1));
    const QPoint below(10, last.bottom() + 6);
    // Qt hands the drop only to the widget that took the drag when it entered.
    QDragEnterEvent enter(below, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QDropEvent drop(below, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &drop);
}

// Paints the list, as every repaint does (the paint handler sets the tool items).
inline void Paint(winMain& window) { window.lstMP3()->viewport()->grab(); }

// Presses a tool item as the user does: only an enabled item reacts.
inline void Press(ToolItem* item) { item->Action()->trigger(); }

}  // namespace test
