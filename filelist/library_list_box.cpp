// LibraryListBox.
#include "filelist/library_list_box.h"

#include "framework/graphics.h"
#include "framework/picture.h"
#include "runtime/runtime_exception.h"
#include "shell/bundle_pictures.h"
#include "shell/debug_globals.h"

LibraryListBox::LibraryListBox(QWidget* parent) : Listbox(parent) {}

bool LibraryListBox::Event_CellBackgroundPaint(Graphics& g, int row, int column) {
    try {
        // The picture comes from the focus flag, so a selected row is drawn differently when the
        // list has the focus.
        if (Selected(row)) {
            const std::shared_ptr<Picture> picture =
                HasFocus ? Pictures::LibrarySelection() : Pictures::LibrarySelectionGray();
            // The throw is caught below, so the event is reported and returns false.
            if (picture == nullptr) throw NilObjectException("selection picture");
            // Every cell shows the left part of one picture stretched to the list's width.
            g.DrawPicture(*picture, 0, 0, width(), picture->Height(), 0, 0, picture->Width(), picture->Height());
        } else {
            g.SetForeColor(QColor(209, 215, 226));
            // Unselected rows fill all of g with a fixed colour.
            g.FillRect(0, 0, g.Width(), g.Height());
        }
        // The user's handler runs after the class's own fill, so its drawing lands on top.
        if (CellBackgroundPaint) CellBackgroundPaint(g, row, column);
        // True only after painting completed; any exception leads to false.
        return true;
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "LibraryListBox.Events.CellBackgroundPaint");
    }
    return false;
}

bool LibraryListBox::Event_CellTextPaint(Graphics& g, int row, int column, int x, int y) {
    try {
        // White text on selected rows, black on the others. The event always returns false, also
        // after the handler.
        g.SetForeColor(Selected(row) ? QColor(255, 255, 255) : QColor(0, 0, 0));
        if (CellTextPaint) CellTextPaint(g, row, column, x, y);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "LibraryListBox.Events.CellTextPaint");
    }
    return false;
}

void LibraryListBox::Event_GotFocus() {
    try {
        // The flag is set before the handler runs, so the next background paint uses the focused
        // picture.
        HasFocus = true;
        if (GotFocus) GotFocus();
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "LibraryListBox.Events.GotFocus");
    }
}

void LibraryListBox::Event_LostFocus() {
    try {
        // Cleared in the same order, so the next paint uses the gray picture.
        HasFocus = false;
        if (LostFocus) LostFocus();
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "LibraryListBox.Events.LostFocus");
    }
}
