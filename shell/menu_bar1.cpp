// MenuBar1.
#include "shell/menu_bar1.h"

#include <memory>

namespace {
// The bar lives in a function-local static, so it is built on the first Instance call; Release
// resets it, and a later Instance call then builds a fresh bar.
std::unique_ptr<MenuBar1>& TheInstance() {
    static std::unique_ptr<MenuBar1> instance;
    return instance;
}

// A top-level menu is a plain item with AutoEnable on and an empty shortcut; AddItem later finds
// it by this name to append its entries.
MenuItem* NewMenu(const QString& name, const QString& text) {
    auto* menu = new MenuItem(MenuItem::Kind::Plain);
    menu->SetName(name);
    menu->AutoEnable = true;
    menu->SetText(text);
    menu->SetKeyboardShortcut({});
    return menu;
}
}  // namespace

MenuBar1* MenuBar1::Instance() {
    if (TheInstance() == nullptr) TheInstance() = std::make_unique<MenuBar1>();
    return TheInstance().get();
}

void MenuBar1::Release() { TheInstance().reset(); }

// The menus are appended in this order. Each menu must be appended before its entries, because
// AddItem looks the menu up by name.
MenuBar1::MenuBar1() {
    FileMenu();
    EditMenu();
    HelpMenu();
}

// menuName must name a menu already appended to this bar, because the new item goes to whatever
// FindItem returns.
void MenuBar1::AddItem(const QString& menuName, MenuItem::Kind kind, const QString& name, bool autoEnable,
                       const QString& text, const QString& shortcut) {
    auto* item = new MenuItem(kind);
    item->SetName(name);
    item->AutoEnable = autoEnable;
    item->SetText(text);
    // A separator gets no keyboard shortcut, and every entry created here with the text "-" also
    // passes an empty one.
    if (!item->IsSeparator()) item->SetKeyboardShortcut(shortcut);
    FindItem(menuName)->Append(item);
}

void MenuBar1::FileMenu() {
    Append(NewMenu("FileMenu", "&File"));
    AddItem("FileMenu", MenuItem::Kind::QuitItem, "FileQuit", true, "Quit", "Cmd+Q");
}

void MenuBar1::EditMenu() {
    Append(NewMenu("EditMenu", "&Edit"));
    AddItem("EditMenu", MenuItem::Kind::Plain, "EditUndo", true, "Undo", "Cmd+Z");
    AddItem("EditMenu", MenuItem::Kind::Plain, "UntitledMenu1", true, "-", {});
    AddItem("EditMenu", MenuItem::Kind::Plain, "EditCut", true, "Cut", "Cmd+X");
    AddItem("EditMenu", MenuItem::Kind::Plain, "EditCopy", true, "Copy", "Cmd+C");
    AddItem("EditMenu", MenuItem::Kind::Plain, "EditPaste", true, "Paste", "Cmd+V");
    AddItem("EditMenu", MenuItem::Kind::Plain, "EditClear", true, "Clear", {});
    AddItem("EditMenu", MenuItem::Kind::Plain, "UntitledSeparator", true, "-", {});
    AddItem("EditMenu", MenuItem::Kind::Plain, "EditSelectAll", true, "&Select All", "Cmd+A");
}

void MenuBar1::HelpMenu() {
    Append(NewMenu("HelpMenu", "&Help"));
    AddItem("HelpMenu", MenuItem::Kind::Plain, "HelpCheckforupdate", true, "Check for &update...", "Cmd+U");
    AddItem("HelpMenu", MenuItem::Kind::Plain, "UntitledMenu0", true, "-", {});
    // This is the only menu or entry on the bar created with AutoEnable off.
    AddItem("HelpMenu", MenuItem::Kind::Plain, "HelpReadDocumentation", false, "Read &Documentation...", {});
    AddItem("HelpMenu", MenuItem::Kind::AboutItem, "AppleAboutKorvane", true, "&About Korvane...", {});
}
