// What the metadata library needs of a picture: it can save itself as a JPEG file.
#pragma once

#include <filesystem>

class SavablePicture {
public:
    virtual ~SavablePicture() = default;
    // Writes the picture as a JPEG file at path; false on failure.
    virtual bool SaveAsJPEG(const std::filesystem::path& path) const = 0;
};
