// The framework's Toolbar and ToolItem over QToolBar and QAction; items are found by name.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QToolBar>

class Picture;
class QAction;

class ToolItem {
public:
    enum class Style { PushButton, Separator };

    explicit ToolItem(Style style = Style::PushButton);
    ~ToolItem();
    ToolItem(const ToolItem&) = delete;
    ToolItem& operator=(const ToolItem&) = delete;

    QString Name() const;
    void SetName(const QString& name);
    Style ItemStyle() const { return style_; }
    void SetStyle(Style style);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    QString HelpTag() const { return helpTag_; }
    void SetHelpTag(const QString& tag);
    std::shared_ptr<Picture> Icon() const { return icon_; }
    void SetIcon(std::shared_ptr<Picture> icon);

    QAction* Action() const { return action_.get(); }

private:
    Style style_;
    QString caption_;
    QString helpTag_;
    std::shared_ptr<Picture> icon_;
    std::unique_ptr<QAction> action_;
};

class Toolbar : public QToolBar {
public:
    explicit Toolbar(QWidget* parent = nullptr);
    ~Toolbar() override;

    // Takes ownership and shows the item at the end.
    void Append(ToolItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    ToolItem* Item(int index) const;

    // The Action event (an item was pressed) when no subclass overrides Event_Action.
    std::function<void(ToolItem&)> Action;

protected:
    virtual void Event_Action(ToolItem& item);

private:
    std::vector<std::unique_ptr<ToolItem>> items_;
};
