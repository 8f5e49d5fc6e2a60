// Picture.
#include "framework/picture.h"

#include <QImageReader>
#include <QPainter>

namespace {
// Converts QImage's dots per metre to dots per inch: 2835 dots per metre times 0.0254 is about
// 72.01 dpi.
constexpr double kInchesPerMetre = 0.0254;
}

// A new QImage's pixels are uninitialised, so the fill is what makes the picture start
// transparent.
Picture::Picture(int width, int height) : image_(width, height, QImage::Format_ARGB32_Premultiplied) {
    image_.fill(Qt::transparent);
}

Picture::Picture(QImage image) : image_(std::move(image)) {}

std::shared_ptr<Picture> Picture::Open(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdString(path.string()));
    QImage image = reader.read();
    // A missing file, an unknown format or a decoding error all leave a null image, which becomes
    // nullptr.
    if (image.isNull()) return nullptr;
    return std::make_shared<Picture>(std::move(image));
}

double Picture::HorizontalResolution() const {
    const int dpm = image_.dotsPerMeterX();
    // Zero or negative dots per metre means the image carries no resolution, so 72 is reported.
    return dpm > 0 ? dpm * kInchesPerMetre : 72.0;
}

double Picture::VerticalResolution() const {
    const int dpm = image_.dotsPerMeterY();
    return dpm > 0 ? dpm * kInchesPerMetre : 72.0;
}

// Rounds to the nearest whole dot per metre: 72 dpi gives 2834.6, which is stored as 2835, and
// reads back as about 72.01.
void Picture::SetHorizontalResolution(double dpi) { image_.setDotsPerMeterX(static_cast<int>(dpi / kInchesPerMetre + 0.5)); }
void Picture::SetVerticalResolution(double dpi) { image_.setDotsPerMeterY(static_cast<int>(dpi / kInchesPerMetre + 0.5)); }

Picture& Picture::Mask() {
    if (mask_ == nullptr) {
        // The mask gets the image's size at the time of first access and is white everywhere, so
        // the picture stays fully opaque until the mask is drawn on.
        QImage mask(image_.size(), QImage::Format_RGB32);
        mask.fill(Qt::white);
        mask_ = std::make_unique<Picture>(std::move(mask));
    }
    return *mask_;
}

QImage Picture::Composited() const {
    // Non-premultiplied format, so replacing a pixel's alpha below leaves its colour channels
    // correct.
    QImage result = image_.convertToFormat(QImage::Format_ARGB32);
    if (mask_ == nullptr) return result;
    // Scaling the mask to the image's current size keeps the loop in bounds if the image was
    // replaced or resized after the mask was made.
    const QImage mask = mask_->image_.convertToFormat(QImage::Format_RGB32).scaled(result.size());
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const auto* maskLine = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Black in the mask is transparent, white opaque.
            const int alpha = qAlpha(line[x]) * qGray(maskLine[x]) / 255;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return result;
}

bool Picture::SaveAsJPEG(const std::filesystem::path& path) const {
    if (image_.isNull()) return false;
    // JPEG has no alpha: flatten onto white.
    QImage flat(image_.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image_);
    painter.end();
    return flat.save(QString::fromStdString(path.string()), "JPEG");
}
