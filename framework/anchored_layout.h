// Places controls at designed positions and moves or stretches them with the edges they are
// anchored to as the container grows or shrinks.
#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

class AnchoredLayout : public QLayout {
public:
    enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    // designedSize: the container's size the positions were designed for.
    AnchoredLayout(QWidget* container, QSize designedSize);
    ~AnchoredLayout() override;

    // Adds widget at the designed rectangle with the anchors (an OR of Anchor).
    void AddControl(QWidget* widget, const QRect& designed, int anchors);

    void addItem(QLayoutItem* item) override;
    QSize sizeHint() const override { return designed_; }
    QSize minimumSize() const override { return {0, 0}; }
    int count() const override { return static_cast<int>(entries_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        QRect designed;
        int anchors;
    };
    QSize designed_;
    QList<Entry> entries_;
};
