// Toolbar1: the main window's toolbar with its nine items, reached by name.
#pragma once

#include "framework/toolbar.h"

class Toolbar1 : public Toolbar {
public:
    explicit Toolbar1(QWidget* parent = nullptr);

    // Sets the captions in the largest font, from the default size down, with which all nine
    // items fit in width pixels (else the toolbar would hide the last ones behind its overflow
    // button).
    void FitCaptions(int width);

    ToolItem* tbAdd = nullptr;
    ToolItem* tbStitch = nullptr;
    ToolItem* ToolItem3 = nullptr;
    ToolItem* tbRemove = nullptr;
    ToolItem* ToolItem5 = nullptr;
    ToolItem* tbSort = nullptr;
    ToolItem* tbReverseSort = nullptr;
    ToolItem* ToolItem1 = nullptr;
    ToolItem* tbInspect = nullptr;
};
