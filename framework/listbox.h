// The framework's Listbox over QTreeWidget: rows of text cells with a tag per row, and cell
// painting events that a subclass may take over.
#pragma once

#include <functional>

#include <QString>
#include <QStyledItemDelegate>
#include <QTreeWidget>

class Graphics;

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

    // Events, raised by the framework; the painting events return true when they painted.
    virtual bool Event_CellBackgroundPaint(Graphics& g, int row, int column);
    // g's ForeColor is the colour the framework draws the text in when this returns false.
    virtual bool Event_CellTextPaint(Graphics& g, int row, int column, int x, int y);
    virtual void Event_GotFocus() {}
    virtual void Event_LostFocus() {}

    // Bindings for the window that holds the list.
    std::function<void()> Change;  // the selection changed

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class CellDelegate;
    void ApplyColumnWidths();

    QString columnWidths_;
    QVector<Qt::Alignment> alignments_;
};
