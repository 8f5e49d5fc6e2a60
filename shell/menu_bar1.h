// MenuBar1: the program's one menu bar with its File, Edit and Help menus.
#pragma once

#include "framework/menu.h"

class MenuBar1 : public MenuBar {
public:
    // The single instance, built on the first call.
    static MenuBar1* Instance();
    // Releases the instance (static finalisation).
    static void Release();

    MenuBar1();
    void FileMenu();
    void EditMenu();
    void HelpMenu();

private:
    void AddItem(const QString& menuName, MenuItem::Kind kind, const QString& name, bool autoEnable,
                 const QString& text, const QString& shortcut);
};
