// Menus over QAction and QMenu.
#include "framework/menu.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "framework/application.h"
#include "framework/unhandled_exception.h"
#include "framework/window.h"

namespace {

// Function-local statics are built at first use, whatever the order in which files initialise.
// Keys are lowercase, so Invoke's lookup ignores case.
QHash<QString, std::function<bool()>>& ApplicationHandlers() {
    static QHash<QString, std::function<bool()>> handlers;
    return handlers;
}

// The application-wide enabling step, run by each bar's EnableMenuItems after its refresh and the
// front window's step.
std::function<void()>& ApplicationEnableMenuItems() {
    static std::function<void()> handler;
    return handler;
}

// An empty action lets Invoke fall back to Application::Quit(0).
std::function<void()>& QuitAction() {
    static std::function<void()> action;
    return action;
}

// Never destroyed: menu bars held in statics may outlive any other static.
std::vector<MenuBar*>& LiveMenuBars() {
    // MenuBar's constructor adds to this list and its destructor takes out; UpdateAllMenuBars
    // walks it.
    static auto* bars = new std::vector<MenuBar*>;
    return *bars;
}

// Runs the EnableMenuItems moment before Qt matches a key press against the shortcuts.
class ShortcutMoment : public QObject {
public:
    // updating_ keeps a ShortcutOverride raised during an update from starting a nested one. The
    // base filter's result is returned, so the event goes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // ShortcutOverride comes before Qt matches the key, so enabled states are current when Qt
        // decides whether the shortcut may fire.
        if (event->type() == QEvent::ShortcutOverride && !updating_) {
            updating_ = true;
            MenuHandlers::UpdateAllMenuBars();
            updating_ = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool updating_ = false;
};

void InstallShortcutMoment() {
    // The QPointer becomes null if the filter is deleted with qApp, letting a later call install
    // it again; before qApp exists nothing happens, and CreateMenuBarWidget tries again.
    static QPointer<ShortcutMoment> filter;
    if (filter != nullptr || qApp == nullptr) return;
    filter = new ShortcutMoment;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

// The standard editing of the focused text widget for the Edit menu's items.
bool StandardEditing(const QString& name) {
    QWidget* focus = QApplication::focusWidget();
    // Lowercased, so "EditCopy" and "editcopy" both match.
    const QString key = name.toLower();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        // Clear removes only a selection: del() without one would delete the character after the
        // cursor.
        if (key == "editundo") line->undo();
        else if (key == "editcut") line->cut();
        else if (key == "editcopy") line->copy();
        else if (key == "editpaste") line->paste();
        else if (key == "editclear") { if (line->hasSelectedText()) line->del(); }
        else if (key == "editselectall") line->selectAll();
        else return false;
        return true;
    }
    // Generic, because QTextEdit and QPlainTextEdit give the same calls without a shared base that
    // declares them.
    auto apply = [&](auto* edit) {
        if (key == "editundo") edit->undo();
        else if (key == "editcut") edit->cut();
        else if (key == "editcopy") edit->copy();
        else if (key == "editpaste") edit->paste();
        else if (key == "editclear") { auto cursor = edit->textCursor(); cursor.removeSelectedText(); edit->setTextCursor(cursor); }
        else if (key == "editselectall") edit->selectAll();
        else return false;
        return true;
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus)) return apply(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return apply(plain);
    // Any other focus widget gives false: the command counts as unhandled.
    return false;
}

QKeySequence ToKeySequence(const QString& shortcut) {
    QString text = shortcut;
    // "Cmd+Shift+S" becomes "Ctrl+Shift+S" before parsing; in PortableText Qt maps Ctrl to Command
    // on macOS.
    text.replace("Cmd+", "Ctrl+", Qt::CaseInsensitive);
    text.replace("Option+", "Alt+", Qt::CaseInsensitive);
    return QKeySequence(text, QKeySequence::PortableText);
}

}  // namespace

// Each item owns its QAction; triggering it runs Invoke.
MenuItem::MenuItem(Kind kind) : kind_(kind), action_(std::make_unique<QAction>()) {
    // NoRole keeps Qt from giving the item a menu role by its text, which could move it on macOS;
    // Invoke does the quitting.
    if (kind_ == Kind::QuitItem) action_->setMenuRole(QAction::NoRole);
    QObject::connect(action_.get(), &QAction::triggered, [this] {
        try {
            Invoke();
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
    });
}

MenuItem::~MenuItem() {
    // Children go first: their actions sit in this item's menu.
    children_.clear();
    // The menu goes after the children, whose actions it lists.
    menu_.reset();
}

QString MenuItem::Name() const { return action_->objectName(); }
void MenuItem::SetName(const QString& name) {
    action_->setObjectName(name);
    if (menu_ != nullptr) menu_->setObjectName(name);
}

void MenuItem::SetText(const QString& text) {
    text_ = text;
    // Separator state follows the text, so it is set again at each text change.
    action_->setSeparator(IsSeparator());
    action_->setText(IsSeparator() ? QString() : text);
    if (menu_ != nullptr) menu_->setTitle(text);
}

void MenuItem::SetKeyboardShortcut(const QString& shortcut) {
    shortcut_ = shortcut;
    ApplyShortcut();
}

void MenuItem::ApplyShortcut() { action_->setShortcut(shortcut_.isEmpty() ? QKeySequence() : ToKeySequence(shortcut_)); }

// For an item with a submenu, the submenu's own action is what its parent shows, so state is read
// there.
bool MenuItem::Enabled() const { return menu_ != nullptr ? menu_->menuAction()->isEnabled() : action_->isEnabled(); }
void MenuItem::SetEnabled(bool enabled) {
    // action_ is set as well, because a submenu created later copies its enabled state from it.
    action_->setEnabled(enabled);
    if (menu_ != nullptr) menu_->menuAction()->setEnabled(enabled);
}

bool MenuItem::Visible() const { return menu_ != nullptr ? menu_->menuAction()->isVisible() : action_->isVisible(); }
void MenuItem::SetVisible(bool visible) {
    if (menu_ != nullptr) {
        menu_->menuAction()->setVisible(visible);
    } else {
        action_->setVisible(visible);
    }
}

QAction* MenuItem::Action() const { return menu_ != nullptr ? menu_->menuAction() : action_.get(); }

MenuItem* MenuItem::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return children_[static_cast<std::size_t>(index)].get();
}

void MenuItem::Append(MenuItem* item) {
    // Owned from here on; the item is deleted with its parent.
    std::unique_ptr<MenuItem> owned(item);
    item->parent_ = this;
    // A bar's children are placed by CreateMenuBarWidget, not into a QMenu.
    if (dynamic_cast<MenuBar*>(this) == nullptr) {
        if (menu_ == nullptr) {
            // The submenu is made at the first child, taking the current text, name and enabled
            // state; opening it refreshes every bar first.
            menu_ = std::make_unique<QMenu>(text_);
            menu_->setObjectName(Name());
            menu_->menuAction()->setEnabled(action_->isEnabled());
            QObject::connect(menu_.get(), &QMenu::aboutToShow, [] { MenuHandlers::UpdateAllMenuBars(); });
        }
        if (item->IsSeparator()) {
            menu_->addAction(item->action_.get());
        } else if (item->menu_ != nullptr) {
            menu_->addMenu(item->menu_.get());
        } else {
            menu_->addAction(item->action_.get());
        }
    }
    children_.push_back(std::move(owned));
}

MenuItem* MenuItem::FindItem(const QString& name) {
    // Depth-first, the item itself before its children; names compared without case.
    if (Name().compare(name, Qt::CaseInsensitive) == 0) return this;
    for (auto& child : children_) {
        if (MenuItem* found = child->FindItem(name)) return found;
    }
    return nullptr;
}

// Items with children are not collected themselves, only their leaves, separators left out.
void MenuItem::CollectLeafActions(std::vector<QAction*>& actions) const {
    for (const auto& child : children_) {
        if (child->Count() == 0) {
            if (!child->IsSeparator()) actions.push_back(child->action_.get());
        } else {
            child->CollectLeafActions(actions);
        }
    }
}

void MenuItem::Refresh() {
    // Each non-separator item is reset to AutoEnable before windows and the application enable
    // items in EnableMenuItems; the bar itself is skipped.
    if (!IsSeparator() && dynamic_cast<MenuBar*>(this) == nullptr) SetEnabled(AutoEnable);
    for (auto& child : children_) child->Refresh();
}

// The front window goes first, then an application handler for the lowercase name, then quitting,
// then standard editing; a handler returning false passes the command on.
bool MenuItem::Invoke() {
    const QString name = Name();
    if (Window* front = Window::Front(); front != nullptr && front->HandleMenuCommand(name)) return true;
    auto it = ApplicationHandlers().find(name.toLower());
    if (it != ApplicationHandlers().end() && it.value() && it.value()()) return true;
    if (kind_ == Kind::QuitItem) {
        if (QuitAction()) QuitAction()();
        else Application::Quit(0);
        return true;
    }
    return StandardEditing(name);
}

MenuBar::MenuBar() {
    LiveMenuBars().push_back(this);
    InstallShortcutMoment();
}

MenuBar::~MenuBar() { std::erase(LiveMenuBars(), this); }

QMenuBar* MenuBar::CreateMenuBarWidget(QWidget* parent) {
    // Installed here too, as a MenuBar may be built before qApp exists.
    InstallShortcutMoment();
    auto* bar = new QMenuBar(parent);
    for (int i = 0; i < Count(); ++i) {
        MenuItem* item = Item(i);
        // Top-level items with a submenu become menus of the bar, the others plain actions.
        if (item->Menu() != nullptr) bar->addMenu(item->Menu());
        else bar->addAction(item->Action());
    }
    return bar;
}

// Each step may override the one before: the AutoEnable reset, then the front window only when
// this bar is its own, then the application handler.
void MenuBar::EnableMenuItems() {
    Refresh();
    if (Window* front = Window::Front(); front != nullptr && front->WindowMenuBar() == this) {
        try {
            front->EnableMenuItems();
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
    }
    if (ApplicationEnableMenuItems()) {
        try {
            ApplicationEnableMenuItems()();
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
    }
}

namespace MenuHandlers {
void AddApplicationHandler(const QString& itemName, std::function<bool()> handler) {
    ApplicationHandlers().insert(itemName.toLower(), std::move(handler));
}
void RemoveApplicationHandlers() { ApplicationHandlers().clear(); }
void SetApplicationEnableMenuItems(std::function<void()> handler) { ApplicationEnableMenuItems() = std::move(handler); }
void UpdateAllMenuBars() {
    // A copy is walked, since a handler may make or destroy bars and change the list meanwhile.
    for (MenuBar* bar : std::vector<MenuBar*>(LiveMenuBars())) bar->EnableMenuItems();
}
void SetQuitAction(std::function<void()> action) { QuitAction() = std::move(action); }
}  // namespace MenuHandlers
