// The menu bar: its menus and items in order, with names, texts, shortcuts, kinds and enabling.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "shell/menu_bar1.h"

namespace {

// One expected menu item: the name of the menu that holds it, its own name, its text, its shortcut
// text (empty for none), its kind and whether it enables itself. Rows of one menu appear in the
// order they sit in that menu.
struct Row {
    const char* menu;
    const char* name;
    const char* text;
    const char* shortcut;
    MenuItem::Kind kind;
    bool autoEnable;
};

TEST(MenuBar1Test, ItemsAsBuilt) {
    using K = MenuItem::Kind;
    // Separators have the text "-" but still carry a name. HelpReadDocumentation is the only row
    // built without automatic enabling.
    const Row rows[] = {
        {"FileMenu", "FileQuit", "Quit", "Ctrl+Q", K::QuitItem, true},
        {"EditMenu", "EditUndo", "Undo", "Ctrl+Z", K::Plain, true},
        {"EditMenu", "UntitledMenu1", "-", "", K::Plain, true},
        {"EditMenu", "EditCut", "Cut", "Ctrl+X", K::Plain, true},
        {"EditMenu", "EditCopy", "Copy", "Ctrl+C", K::Plain, true},
        {"EditMenu", "EditPaste", "Paste", "Ctrl+V", K::Plain, true},
        {"EditMenu", "EditClear", "Clear", "", K::Plain, true},
        {"EditMenu", "UntitledSeparator", "-", "", K::Plain, true},
        {"EditMenu", "EditSelectAll", "&Select All", "Ctrl+A", K::Plain, true},
        {"HelpMenu", "HelpCheckforupdate", "Check for &update...", "Ctrl+U", K::Plain, true},
        {"HelpMenu", "UntitledMenu0", "-", "", K::Plain, true},
        {"HelpMenu", "HelpReadDocumentation", "Read &Documentation...", "", K::Plain, false},
        {"HelpMenu", "AppleAboutKorvane", "&About Korvane...", "", K::AboutItem, true},
    };
    // Instance hands out one shared bar, so a second call must return the same pointer.
    MenuBar1* bar = MenuBar1::Instance();
    EXPECT_EQ(MenuBar1::Instance(), bar);
    // Exactly three top-level menus, in the order of menus below. Each one enables itself and has
    // no shortcut.
    ASSERT_EQ(bar->Count(), 3);
    const char* menus[][2] = {{"FileMenu", "&File"}, {"EditMenu", "&Edit"}, {"HelpMenu", "&Help"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar->Item(i)->Name(), menus[i][0]);
        EXPECT_EQ(bar->Item(i)->Text(), menus[i][1]);
        EXPECT_TRUE(bar->Item(i)->AutoEnable);
        EXPECT_TRUE(bar->Item(i)->KeyboardShortcut().isEmpty());
    }
    // Counts, per menu name, the rows of that menu checked so far. This gives each row its index
    // within its menu.
    std::map<std::string, int> position;
    for (const auto& row : rows) {
        MenuItem* menu = bar->FindItem(row.menu);
        ASSERT_NE(menu, nullptr);
        // Post-increment: the first EditMenu row reads index 0 and leaves 1 for UntitledMenu1.
        const int index = position[row.menu]++;
        MenuItem* item = menu->Item(index);
        ASSERT_NE(item, nullptr) << row.name;
        EXPECT_EQ(item->Name(), row.name);
        EXPECT_EQ(item->Text(), row.text);
        EXPECT_EQ(item->ItemKind(), row.kind) << row.name;
        // An item counts as a separator exactly when its text is "-".
        EXPECT_EQ(item->IsSeparator(), std::string(row.text) == "-") << row.name;
        if (!item->IsSeparator()) {
            EXPECT_EQ(item->AutoEnable, row.autoEnable) << row.name;
        }
        // QKeySequence("") is empty, so rows without a shortcut expect an action with no shortcut.
        EXPECT_EQ(item->Action()->shortcut(), QKeySequence(row.shortcut)) << row.name;
        // FindItem finds items inside menus too, not only the menus themselves.
        EXPECT_EQ(bar->FindItem(row.name), item);
    }
    // After the loop each count equals that menu's rows, so no menu may hold items beyond those
    // listed.
    for (const auto& [menu, count] : position) EXPECT_EQ(bar->FindItem(QString::fromStdString(menu))->Count(), count);
    // The About item stays last in Help; Read Documentation starts disabled at each update.
    bar->EnableMenuItems();
    EXPECT_FALSE(bar->FindItem("HelpReadDocumentation")->Enabled());
    EXPECT_TRUE(bar->FindItem("HelpCheckforupdate")->Enabled());
    // Help lists four items, and its QMenu still holds exactly four actions after the update.
    EXPECT_EQ(bar->FindItem("HelpMenu")->Menu()->actions().size(), 4);
    MenuBar1::Release();  // before the QApplication goes
}

}  // namespace
