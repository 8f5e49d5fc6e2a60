// The framework's Listbox over QTreeWidget: rows of text cells with a tag per row, cell painting
// events that a subclass may take over, clicks, keys, row reordering by dragging and file drops.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "framework/file_type.h"
#include "framework/unhandled_exception.h"
#include "runtime/folder_item.h"

class DragItem;
class Graphics;
class QMimeData;

class Listbox : public QTreeWidget {
public:
    explicit Listbox(QWidget* parent = nullptr);
    ~Listbox() override;

    void SetColumnCount(int count);
    // Widths such as "50%,25%,25%" (percentages of the list's width) or pixels.
    void SetColumnWidths(const QString& widths);
    void SetHeading(int column, const QString& text);
    void SetColumnAlignment(int column, Qt::Alignment alignment);

    void AddRow(const QString& firstCell);
    int ListCount() const { return topLevelItemCount(); }
    int LastIndex() const { return ListCount() - 1; }
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QString RowTag(int row) const;
    void SetRowTag(int row, const QString& tag);
    void RemoveRow(int row);
    void DeleteAllRows();
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    // The first selected row, -1 for none.
    int ListIndex() const;
    int SelCount() const { return static_cast<int>(selectedItems().size()); }

    // Events, raised by the framework; the painting events return true when they painted. The
    // background event is raised for the empty row places below the last row as well.
    virtual bool Event_CellBackgroundPaint(Graphics& g, int row, int column);
    // g's ForeColor is the colour the framework draws the text in when this returns false.
    virtual bool Event_CellTextPaint(Graphics& g, int row, int column, int x, int y);
    virtual void Event_GotFocus() {}
    virtual void Event_LostFocus() {}

    // Rows can be dragged to another place in the list.
    void EnableDragReorder();
    // Drops of files of this type are taken (folders come along, for the handler to judge).
    void AcceptFileDrop(const FileType& type);

    // Bindings for the window that holds the list. A Boolean result true marks the event handled,
    // so the list's own handling does not follow.
    std::function<void()> Change;  // the selection changed
    // A mouse press on a cell; x and y within the cell. Handled: the row is not selected.
    std::function<bool(int row, int column, int x, int y)> CellClick;
    // A key while the list has the focus: its character (Delete is "\x7F", Backspace "\b").
    std::function<bool(const QString& key)> KeyDown;
    // A click on a column heading. Unhandled: the list sorts its rows by that column.
    std::function<bool(int column)> HeaderPressed;
    // The user starts dragging row. Handled: no drag.
    std::function<bool(int row)> DragRow;
    // A dragged row is dropped where it becomes row newPosition (parentRow -1: not hierarchical).
    // Unhandled: the list then moves the row there.
    std::function<bool(int newPosition, int parentRow)> DragReorderRows;
    // Files are dropped on the list; action is the drop's (copy, move or link).
    std::function<void(DragItem& item, int action)> DropObject;

    // The end of a row drag: the dragged row dropped where it becomes row newPosition.
    void DropDraggedRow(int row, int newPosition);
    // The data of a drag of rows of this list.
    QMimeData* RowDragData(int row) const;
    // The files of a drop that this list takes: local files of an accepted type and folders,
    // in the drag's order.
    std::vector<FolderItem> AcceptedFiles(const QMimeData& data) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class CellDelegate;
    // Calls a bound Boolean event; unbound, or ended by an exception (which goes where unhandled
    // exceptions go), it counts as not handled.
    template <typename... Params, typename... Args>
    static bool Raise(const std::function<bool(Params...)>& event, Args&&... args) {
        if (!event) return false;
        try {
            return event(std::forward<Args>(args)...);
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
        return false;
    }
    void ApplyColumnWidths();
    void PaintEmptyRowBackgrounds();
    // The row dragged in data, when it is a row drag of this list; else -1.
    int DraggedRow(const QMimeData& data) const;
    // The row before which a drop at pos of the viewport goes (the row count: after the last).
    int InsertionRow(const QPoint& pos) const;
    int RowHeight() const;
    void SetDropIndicator(int y);

    QString columnWidths_;
    QVector<Qt::Alignment> alignments_;
    bool dragReorder_ = false;
    std::vector<FileType> fileDropTypes_;
    // The viewport line where a dragged row would go; -1 while no row is dragged over the list.
    int dropIndicatorY_ = -1;
};
