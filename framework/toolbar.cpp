// Toolbar.
#include "framework/toolbar.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

#include "framework/picture.h"
#include "framework/unhandled_exception.h"

// Each item owns its action; a separator item's action is shown as a divider.
ToolItem::ToolItem(Style style) : style_(style), action_(std::make_unique<QAction>()) {
    action_->setSeparator(style_ == Style::Separator);
}

ToolItem::~ToolItem() = default;

QString ToolItem::Name() const { return action_->objectName(); }
void ToolItem::SetName(const QString& name) { action_->setObjectName(name); }

void ToolItem::SetStyle(Style style) {
    style_ = style;
    action_->setSeparator(style_ == Style::Separator);
}

bool ToolItem::Enabled() const { return action_->isEnabled(); }
void ToolItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

// Sets both the text and the icon text, which the bar shows under the icon.
void ToolItem::SetCaption(const QString& caption) {
    caption_ = caption;
    action_->setText(caption);
    action_->setIconText(caption);
}

void ToolItem::SetHelpTag(const QString& tag) {
    helpTag_ = tag;
    // An empty tag shows the caption as the tooltip, taking the caption set at the time of this
    // call.
    action_->setToolTip(tag.isEmpty() ? caption_ : tag);
}

void ToolItem::SetIcon(std::shared_ptr<Picture> icon) {
    icon_ = std::move(icon);
    // Uses the composited image, so the picture's mask becomes the icon's transparency; a null
    // picture clears the icon.
    action_->setIcon(icon_ != nullptr ? QIcon(QPixmap::fromImage(icon_->Composited())) : QIcon());
}

Toolbar::Toolbar(QWidget* parent) : QToolBar(parent) {
    // Buttons show their caption under the icon, and the bar cannot be dragged.
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);
}

Toolbar::~Toolbar() {
    // The actions go with their items; take them out of the bar first.
    for (auto& item : items_) removeAction(item->Action());
}

void Toolbar::Append(ToolItem* item) {
    // The toolbar takes ownership of the item, which keeps the pointer the handler captures valid
    // for as long as the toolbar exists.
    items_.emplace_back(item);
    addAction(item->Action());
    // The connection's context is the toolbar, so it ends with the toolbar; exceptions from the
    // action go to the unhandled-exception handler.
    QObject::connect(item->Action(), &QAction::triggered, this, [this, item] {
        try {
            Event_Action(*item);
        } catch (...) {
            HandleUnhandledException(std::current_exception());
        }
    });
}

ToolItem* Toolbar::Item(int index) const {
    // An index outside 0 to Count() - 1 gives nullptr.
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

void Toolbar::Event_Action(ToolItem& item) {
    if (Action) Action(item);
}
