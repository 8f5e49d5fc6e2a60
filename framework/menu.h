// Menus: items found by name, handlers registered by item name, automatic enabling and the
// EnableMenuItems moment (each time a menu is about to show and before a shortcut fires).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class MenuItem {
public:
    // QuitItem quits the program unless a handler takes the command; AboutItem is the item
    // that a Mac would move to the application menu (here it stays where it was appended).
    enum class Kind { Plain, QuitItem, AboutItem };

    explicit MenuItem(Kind kind = Kind::Plain);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    Kind ItemKind() const { return kind_; }
    // The key by which handlers and lookups find the item (the action's object name).
    QString Name() const;
    void SetName(const QString& name);
    // "&" marks the access key; "-" makes a separator.
    QString Text() const { return text_; }
    void SetText(const QString& text);
    bool IsSeparator() const { return text_ == "-"; }
    // "Cmd+Q" style; Cmd is the platform's primary modifier (Ctrl). Empty: none.
    QString KeyboardShortcut() const { return shortcut_; }
    void SetKeyboardShortcut(const QString& shortcut);
    // On: enabled at every EnableMenuItems moment; off: disabled then, until code enables it.
    bool AutoEnable = true;
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);

    // Takes ownership; the item becomes a menu when it gets its first child.
    void Append(MenuItem* item);
    int Count() const { return static_cast<int>(children_.size()); }
    MenuItem* Item(int index) const;
    MenuItem* Parent() const { return parent_; }
    // This item or one below it with the name (ignoring case), else nullptr.
    MenuItem* FindItem(const QString& name);

    // The item's action (in menus, in windows for its shortcut); for a menu its heading.
    QAction* Action() const;
    // The item's menu, nullptr while it has no children.
    QMenu* Menu() const { return menu_.get(); }

    // Runs the command as if chosen: the front window's handler, the application's handler, then
    // the framework's own behaviour. Returns whether anything handled it.
    bool Invoke();

    // Every leaf action below this item, for a window that wants their shortcuts.
    void CollectLeafActions(std::vector<QAction*>& actions) const;

private:
    void ApplyShortcut();
    void Refresh();

    Kind kind_;
    QString text_;
    QString shortcut_;
    std::unique_ptr<QAction> action_;
    std::unique_ptr<QMenu> menu_;
    std::vector<std::unique_ptr<MenuItem>> children_;
    MenuItem* parent_ = nullptr;
    friend class MenuBar;
};

// The root of a menu tree; each window that shows it gets its own QMenuBar over the same menus.
class MenuBar : public MenuItem {
public:
    MenuBar();
    ~MenuBar() override;

    // A QMenuBar showing this bar's menus (owned by parent).
    QMenuBar* CreateMenuBarWidget(QWidget* parent);
    // Brings the enabled states up to date: automatic enabling, then the front window's and the
    // application's EnableMenuItems handlers.
    void EnableMenuItems();
};

namespace MenuHandlers {
// Application-level handlers, by item name; a handler returning false lets the command go on.
void AddApplicationHandler(const QString& itemName, std::function<bool()> handler);
void RemoveApplicationHandlers();
// The application's EnableMenuItems event.
void SetApplicationEnableMenuItems(std::function<void()> handler);
// Runs the EnableMenuItems moment for every live menu bar.
void UpdateAllMenuBars();
// What the QuitItem does when no handler takes it (default: Application::Quit(0)).
void SetQuitAction(std::function<void()> action);
}  // namespace MenuHandlers
