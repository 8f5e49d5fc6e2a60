// Menus: lookup by name, automatic enabling, the EnableMenuItems moment, handler order and the
// standard editing of the focused text widget.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "framework/application.h"
#include "framework/menu.h"
#include "framework/window.h"
#include "tests/qt_support/qt_test_support.h"

namespace {

// Builds one menu item of the given kind. When autoEnable is false, EnableMenuItems disables the
// item instead of enabling it.
MenuItem* NewItem(const QString& name, const QString& text, const QString& shortcut = {},
                  MenuItem::Kind kind = MenuItem::Kind::Plain, bool autoEnable = true) {
    auto* item = new MenuItem(kind);
    item->SetName(name);
    item->AutoEnable = autoEnable;
    item->SetText(text);
    item->SetKeyboardShortcut(shortcut);
    return item;
}

struct Fixture : ::testing::Test {
    // The bar has a File menu holding Quit and an Edit menu holding Copy, Select All, a "-"
    // separator and Manual. Manual has automatic enabling turned off.
    Fixture() {
        bar.Append(NewItem("FileMenu", "&File"));
        bar.FindItem("FileMenu")->Append(NewItem("FileQuit", "Quit", "Cmd+Q", MenuItem::Kind::QuitItem));
        bar.Append(NewItem("EditMenu", "&Edit"));
        bar.FindItem("EditMenu")->Append(NewItem("EditCopy", "Copy", "Cmd+C"));
        bar.FindItem("EditMenu")->Append(NewItem("EditSelectAll", "&Select All", "Cmd+A"));
        bar.FindItem("EditMenu")->Append(NewItem("UntitledSeparator", "-"));
        bar.FindItem("EditMenu")->Append(NewItem("ManualItem", "Manual", {}, MenuItem::Kind::Plain, false));
    }
    // MenuHandlers keeps its handlers and quit action in shared static state. Clearing them here
    // stops a later test from calling lambdas that hold references to locals of a finished test.
    ~Fixture() override {
        MenuHandlers::RemoveApplicationHandlers();
        MenuHandlers::SetApplicationEnableMenuItems({});
        MenuHandlers::SetQuitAction({});
    }
    MenuBar bar;
};

TEST_F(Fixture, ItemsAreFoundByNameIgnoringCase) {
    ASSERT_NE(bar.FindItem("editselectall"), nullptr);
    EXPECT_EQ(bar.FindItem("EDITSELECTALL")->Text(), "&Select All");
    EXPECT_EQ(bar.FindItem("Nothing"), nullptr);
    // A "Cmd+" shortcut becomes a Ctrl key sequence.
    EXPECT_EQ(bar.FindItem("EditCopy")->Action()->shortcut(), QKeySequence("Ctrl+C"));
    // The text "-" turns the item into a separator.
    EXPECT_TRUE(bar.FindItem("UntitledSeparator")->Action()->isSeparator());
}

TEST_F(Fixture, EnableMenuItemsMomentResetsThenAsksTheHandlers) {
    MenuItem* manual = bar.FindItem("ManualItem");
    MenuItem* copy = bar.FindItem("EditCopy");
    manual->SetEnabled(true);
    copy->SetEnabled(false);
    // EnableMenuItems resets each item whatever its previous state. Auto-enabled Copy turns on and
    // Manual turns off.
    bar.EnableMenuItems();
    EXPECT_FALSE(manual->Enabled());
    EXPECT_TRUE(copy->Enabled());
    bool enableManual = true;
    MenuHandlers::SetApplicationEnableMenuItems([&] { manual->SetEnabled(enableManual); });
    // The application handler runs after the reset, so the value it sets wins both times.
    emit bar.FindItem("EditMenu")->Menu()->aboutToShow();  // a menu about to show is the moment
    EXPECT_TRUE(manual->Enabled());
    enableManual = false;
    emit bar.FindItem("EditMenu")->Menu()->aboutToShow();
    EXPECT_FALSE(manual->Enabled());
}

TEST_F(Fixture, WindowHandlerComesFirstAndFalseLetsTheCommandGoOn) {
    Window window;
    window.SetMenuBar(&bar);
    window.show();
    window.activateWindow();
    // The window must be the front window, because a command is offered to the front window's
    // handlers before the application's.
    ASSERT_TRUE(test::WaitUntil([&] { return Window::Front() == &window; }));
    std::vector<std::string> calls;
    bool windowTakes = true;
    window.AddMenuHandler("EditCopy", [&] {
        calls.push_back("window");
        return windowTakes;
    });
    // The name is registered in lower case, which still matches "EditCopy".
    MenuHandlers::AddApplicationHandler("editcopy", [&] {
        calls.push_back("application");
        return true;
    });
    // First trigger: the window returns true and the application handler is skipped. Second
    // trigger: the window returns false and the command goes on, so calls ends as window, window,
    // application.
    bar.FindItem("EditCopy")->Action()->trigger();
    windowTakes = false;
    bar.FindItem("EditCopy")->Action()->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"window", "window", "application"}));
}

TEST_F(Fixture, UnhandledEditItemsEditTheFocusedTextField) {
    Window window;
    window.SetMenuBar(&bar);
    auto* field = new QLineEdit("some text");
    window.setCentralWidget(field);
    window.show();
    window.activateWindow();
    field->setFocus();
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() == field; }));
    // This handler declines, so the default Select All acts on the focused QLineEdit.
    window.AddMenuHandler("EditSelectAll", [] { return false; });
    bar.FindItem("EditSelectAll")->Action()->trigger();
    EXPECT_EQ(field->selectedText(), "some text");
}

TEST_F(Fixture, QuitShortcutWorksWhileTheFileMenuIsHidden) {
    int quits = 0;
    MenuHandlers::SetQuitAction([&] { ++quits; });
    Window window;
    window.SetMenuBar(&bar);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == &window; }));
    // The Quit shortcut still reaches the quit action exactly once while its menu is hidden.
    bar.FindItem("FileMenu")->SetVisible(false);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

TEST_F(Fixture, ShortcutRunsTheEnableMomentFirst) {
    Window window;
    window.SetMenuBar(&bar);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == &window; }));
    MenuItem* manual = bar.FindItem("ManualItem");
    manual->SetKeyboardShortcut("Cmd+M");
    int fired = 0;
    window.AddMenuHandler("ManualItem", [&] {
        ++fired;
        return true;
    });
    // After this reset, Manual is off because its automatic enabling is turned off.
    bar.EnableMenuItems();  // disabled: its automatic enabling is off
    EXPECT_FALSE(manual->Enabled());
    MenuHandlers::SetApplicationEnableMenuItems([&] { manual->SetEnabled(true); });
    // The item is disabled when the key is pressed, yet the handler fires once. The enable moment
    // runs first, and the application handler switches the item on.
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
}

}  // namespace
