// LibraryListBox: the file list's class; paints row backgrounds and text colours itself and
// remembers the focus to choose the selection picture.
#pragma once

#include <functional>

#include "framework/listbox.h"

class LibraryListBox : public Listbox {
public:
    explicit LibraryListBox(QWidget* parent = nullptr);

    bool Event_CellBackgroundPaint(Graphics& g, int row, int column) override;
    bool Event_CellTextPaint(Graphics& g, int row, int column, int x, int y) override;
    void Event_GotFocus() override;
    void Event_LostFocus() override;

    // The events raised to the code that uses the list, after the class's own painting.
    std::function<void(Graphics& g, int row, int column)> CellBackgroundPaint;
    std::function<void(Graphics& g, int row, int column, int x, int y)> CellTextPaint;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;

protected:
    bool HasFocus = false;
};
