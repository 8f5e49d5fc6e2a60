// AudioMetaData: constructors, version and kind texts.
#include "metadata/audio_metadata.h"

#include "metadata/audio_picture_object.h"
#include "runtime/text_functions.h"

AudioMetaData::AudioMetaData(const FolderItem* f, bool dump) {
    DumpAllTags = dump;
    // The tables are built before the optional read, and AllTags is left to that read to create.
    CreateDictionaries();
    // The constructor's own read is never logged.
    if (f != nullptr) Read(f, false);
}

AudioMetaData::AudioMetaData(std::int32_t kind, std::int32_t major, std::int32_t minor) {
    IntMetaDataKind = kind;
    TAGMajorVersion = major;
    TAGMinorVersion = minor;
    // The writing constructor creates AllTags at once, because no read will.
    AllTags = std::make_shared<Dictionary>();
    CreateDictionaries();
}

AudioMetaData::~AudioMetaData() = default;

std::string AudioMetaData::TagVersion() const {
    // For example, major 3, minor 0 and bug 0 give "3.0.0".
    return Str(TAGMajorVersion) + "." + Str(TAGMinorVersion) + "." + Str(TAGBugVersion);
}

std::string AudioMetaData::TagType() const {
    // The kind comes from the virtual MetaDataKind, so a subclass may override it; any code
    // outside 0 to 5 gives an empty string.
    switch (MetaDataKind()) {
        case kKindNone: return "[none]";
        case kKindID3: return "ID3";
        case kKindASF: return "ASF";
        case kKindMPEG4: return "Quicktime/MP4";
        case kKindAIFF: return "AIFF";
        case kKindWAV: return "WAV";
        default: return "";
    }
}

std::int32_t AudioMetaData::MetaDataKind() const { return IntMetaDataKind; }
