// AudioPictureObject: exchange with image files, type and format texts.
#include "metadata/audio_picture_object.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "runtime/runtime_exception.h"
#include "runtime/special_folders.h"

namespace {

// Creates a new, empty file of a unique name in the temporary folder, exclusively (never an
// existing path, never through a link), and returns its path and open descriptor (-1 on failure).
std::pair<std::filesystem::path, int> CreateTemporaryFile(const std::string& extension) {
    // mkostemps replaces the six X's with unique letters and keeps the extension after them as a
    // suffix, because its length is passed as the suffix length. For example, with ".png" the last
    // four characters are left untouched.
    std::string name = (SpecialFolder::Temporary() / "korvane-picture-XXXXXX").string() + extension;
    // The chosen letters are written into name in place, so name is the created path afterwards;
    // O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::mkostemps(name.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    // On failure the path is empty, and the callers shown test only the descriptor.
    if (fd < 0) return {std::filesystem::path(), -1};
    return {std::filesystem::path(name), fd};
}

}  // namespace

AudioPictureObject::AudioPictureObject(const FolderItem* file, Text description, std::int32_t type) {
    // The file is loaded before the fields are set, so a file that cannot be opened throws before
    // Description and Type change.
    if (file != nullptr) value(file);
    Description = std::move(description);
    Type = type;
}

std::unique_ptr<FolderItem> AudioPictureObject::value() const {
    // Format 0 gives a file with no extension, whose bytes are whatever RAWPictureData holds.
    const std::string extension = format == 1 ? ".jpg" : format == 2 ? ".png" : "";
    auto [path, fd] = CreateTemporaryFile(extension);
    if (fd < 0) return nullptr;
    BinaryStream stream(fd, true);
    stream.Write(RAWPictureData.View());
    // The write error is read before Close; the exception names the path of the temporary file.
    const bool failed = stream.WriteError();
    stream.Close();
    if (failed) throw RuntimeException("cannot write the picture to " + path.string());
    // The returned item names the temporary file; nothing here removes it later.
    return std::make_unique<FolderItem>(path);
}

void AudioPictureObject::value(const FolderItem* file) {
    if (file == nullptr) return;
    std::unique_ptr<BinaryStream> stream = file->OpenAsBinaryFile(false);
    if (!stream) throw NilObjectException("cannot open " + file->AbsolutePath());
    // Only the first two bytes decide the format: FF D8 starts a JPEG and 89 50 starts a PNG.
    const std::uint8_t first = stream->ReadByte();
    const std::uint8_t second = stream->ReadByte();
    // Rewound so that the stored bytes include the two signature bytes.
    stream->SetPosition(0);
    if (first == 0xFF && second == 0xD8) {
        format = 1;
        RAWPictureData = Text::Raw(stream->Read(stream->Length()));
    } else if (first == 0x89 && second == 0x50) {
        format = 2;
        RAWPictureData = Text::Raw(stream->Read(stream->Length()));
    }
    // Also reached for unrecognised files, which keep their previous format and RAWPictureData.
    stream->Close();
}

Text AudioPictureObject::typeAsString() const {
    static const char* const kNames[] = {
        "", "File Icon", "Other File Icon", "Cover (front)", "Cover (back)", "Leaflet Page", "Media",
        "Lead Artist", "Artist", "Conductor", "Band", "Composer", "Lyricist", "Recording Location",
        "During Recording", "During Performace", "Video/Movie Screen Capture", "A Bright Coloured Fish",
        "Illustration", "Artist Logo", "Publisher Logo"};
    // Type is used directly as the index, so entry 0 is never returned; for example, Type 3 gives
    // "Cover (front)", while 0, 21 or a negative number gives an empty text.
    if (Type < 1 || Type > 20) return Text();
    return Text(kNames[Type]);
}

Text AudioPictureObject::formatAsString(std::int32_t style) const {
    // A style of 0 or below gives the display name; for a JPEG, style 1 gives "JPG" and 2 or more
    // gives "image/jpeg". PNG uses "PNG" for every style below 2.
    if (format == 1) return Text(style <= 0 ? "JPEG" : style == 1 ? "JPG" : "image/jpeg");
    if (format == 2) return Text(style < 2 ? "PNG" : "image/png");
    return Text("Unknown");
}

void AudioPictureObject::dConstructor(const SavablePicture* picture, Text description, std::int32_t type) {
    if (picture == nullptr) throw NilObjectException("no picture to store");
    // A unique empty ".jpg" file is made first, so SaveAsJPEG writes to a path no other file
    // holds.
    auto [path, fd] = CreateTemporaryFile(".jpg");
    if (fd < 0) throw NilObjectException("cannot create a temporary file");
    ::close(fd);
    // The picture replaces the empty file that was just created for it.
    const bool saved = picture->SaveAsJPEG(path);
    if (!saved) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw UnsupportedFormatException("cannot save the picture as JPEG");
    }
    // If the saved file cannot be reopened, RAWPictureData and format keep their old values, but
    // Description and Type are still set.
    if (std::unique_ptr<BinaryStream> stream = BinaryStream::Open(path, false)) {
        RAWPictureData = Text::Raw(stream->Read(stream->Length()));
        format = 1;
        stream->Close();
    }
    // The temporary file is removed on this path as on the failure path; a failed removal is
    // ignored.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    Description = std::move(description);
    Type = type;
}
