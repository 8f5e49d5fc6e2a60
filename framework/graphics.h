// The framework's Graphics: drawing into a picture or a list cell, with coordinates from the
// area's top-left corner.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

class Picture;

class Graphics {
public:
    // Draws into area of the painter's device; restores the painter when destroyed.
    Graphics(QPainter& painter, const QRect& area);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int Width() const { return area_.width(); }
    int Height() const { return area_.height(); }
    QColor ForeColor() const { return foreColor_; }
    void SetForeColor(const QColor& color) { foreColor_ = color; }

    void FillRect(int x, int y, int width, int height);
    void DrawRect(int x, int y, int width, int height);
    void DrawString(const QString& text, int x, int y);
    // Draws picture (its mask applied) at x, y; a destination size of -1 keeps the picture's
    // own, and the source rectangle defaults to the whole picture.
    void DrawPicture(const Picture& picture, int x, int y, int destWidth = -1, int destHeight = -1, int sourceX = 0,
                     int sourceY = 0, int sourceWidth = -1, int sourceHeight = -1);

    QPainter& Painter() { return painter_; }

private:
    QPainter& painter_;
    QRect area_;
    QColor foreColor_{Qt::black};
};
