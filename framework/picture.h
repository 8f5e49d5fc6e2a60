// The framework's Picture over QImage; it can save itself as a JPEG file for the metadata library.
#pragma once

#include <filesystem>
#include <memory>

#include <QImage>

#include "runtime/folder_item.h"
#include "runtime/savable_picture.h"

class Picture : public SavablePicture {
public:
    // A transparent picture of that size, 32 bits per pixel.
    Picture(int width, int height);
    explicit Picture(QImage image);

    // The picture in the file, or nullptr when it is missing or not a readable picture.
    static std::shared_ptr<Picture> Open(const std::filesystem::path& path);
    static std::shared_ptr<Picture> OpenAsPicture(const FolderItem& item) { return Open(item.Path()); }

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // Dots per inch (72 when the image says nothing).
    double HorizontalResolution() const;
    double VerticalResolution() const;
    void SetHorizontalResolution(double dpi);
    void SetVerticalResolution(double dpi);

    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    // The mask, created white (opaque) on first access; black marks transparent pixels.
    Picture& Mask();
    bool HasMask() const { return mask_ != nullptr; }
    // The image with the mask applied as alpha.
    QImage Composited() const;

    bool SaveAsJPEG(const std::filesystem::path& path) const override;

private:
    QImage image_;
    std::unique_ptr<Picture> mask_;
};
