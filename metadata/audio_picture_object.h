// One picture attached to a tag: image bytes, image format, picture type and description.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/folder_item.h"
#include "runtime/savable_picture.h"
#include "runtime/text.h"

class AudioPictureObject {
public:
    AudioPictureObject() = default;
    // Loads file (when not nullptr) as the value assignment does, then sets Description and Type.
    AudioPictureObject(const FolderItem* file, Text description, std::int32_t type);
    virtual ~AudioPictureObject() = default;

    // Writes RAWPictureData to a new file in the temporary folder (named ".jpg" or ".png" by
    // format) and returns it; nullptr when it cannot be created.
    virtual std::unique_ptr<FolderItem> value() const;
    // Loads a JPEG or PNG file into RAWPictureData and format; other files change nothing,
    // nullptr does nothing. NilObjectException when the file cannot be opened.
    virtual void value(const FolderItem* file);
    virtual Text typeAsString() const;
    // style 0: display name, 1: three-letter image format code, 2 or more: MIME type.
    virtual Text formatAsString(std::int32_t style) const;
    // Fills the object from a picture saved as JPEG; NilObjectException for nullptr.
    virtual void dConstructor(const SavablePicture* picture, Text description, std::int32_t type);

    Text Description;
    std::int32_t Type = 0;
    Text RAWPictureData;
    // 0 unrecognised, 1 JPEG, 2 PNG.
    std::int32_t format = 0;
};
