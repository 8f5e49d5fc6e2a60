// Graphics.
#include "framework/graphics.h"

#include "framework/picture.h"

Graphics::Graphics(QPainter& painter, const QRect& area) : painter_(painter), area_(area) {
    // This save pairs with the restore in the destructor, so the translation and clip do not
    // outlive this Graphics.
    painter_.save();
    painter_.translate(area.topLeft());
    // IntersectClip keeps any clip already set, so drawing stays inside both that clip and the
    // area.
    painter_.setClipRect(QRect(0, 0, area.width(), area.height()), Qt::IntersectClip);
}

Graphics::~Graphics() { painter_.restore(); }

void Graphics::FillRect(int x, int y, int width, int height) { painter_.fillRect(QRect(x, y, width, height), foreColor_); }

void Graphics::DrawRect(int x, int y, int width, int height) {
    painter_.setPen(foreColor_);
    painter_.setBrush(Qt::NoBrush);
    // With a 1-pixel pen Qt's drawRect covers one pixel beyond the width and height, so shrinking
    // by one makes a 10 by 10 call cover exactly 10 by 10 pixels.
    painter_.drawRect(QRect(x, y, width - 1, height - 1));
}

void Graphics::DrawString(const QString& text, int x, int y) {
    painter_.setPen(foreColor_);
    // The point is the text's baseline, not its top.
    painter_.drawText(QPoint(x, y), text);
}

void Graphics::DrawPicture(const Picture& picture, int x, int y, int destWidth, int destHeight, int sourceX,
                           int sourceY, int sourceWidth, int sourceHeight) {
    // A masked picture is drawn from its composited image so the mask applies.
    const QImage image = picture.HasMask() ? picture.Composited() : picture.Image();
    // A source size of -1 reaches the image's edge: a 100-wide image with sourceX 20 gives 80. A
    // destination size of -1 copies the source size, so only explicit sizes scale.
    if (sourceWidth < 0) sourceWidth = image.width() - sourceX;
    if (sourceHeight < 0) sourceHeight = image.height() - sourceY;
    if (destWidth < 0) destWidth = sourceWidth;
    if (destHeight < 0) destHeight = sourceHeight;
    painter_.drawImage(QRect(x, y, destWidth, destHeight), image, QRect(sourceX, sourceY, sourceWidth, sourceHeight));
}
