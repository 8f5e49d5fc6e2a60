// Reaches AudioMetaData's private members from the metadata tests.
#pragma once

#include "metadata/audio_metadata.h"

// Each static member takes the AudioMetaData by reference and forwards to the private member of
// the same name. Tests can then set or call those members without widening the class's public
// interface.
struct AudioMetaDataTestAccess {
    static void SetKind(AudioMetaData& m, std::int32_t kind) { m.IntMetaDataKind = kind; }
    // Returns a reference, so one call lets a test both read the flag and set it.
    static bool& DumpAllTags(AudioMetaData& m) { return m.DumpAllTags; }
    static std::int32_t AsInteger(AudioMetaData& m, const Text& data) { return m.AsInteger(data); }
    static Text TagDataAsString(AudioMetaData& m, const Text& data) { return m.TagDataAsString(data); }
    // The object is passed through to createAMLSO and its result is handed back as it comes.
    static std::shared_ptr<AudioMultiLanguageStringObject> createAMLSO(AudioMetaData& m, const Text& data) {
        return m.createAMLSO(data);
    }
    static std::shared_ptr<AudioPictureObject> createPicture(AudioMetaData& m, const Text& data) {
        return m.createPicture(data);
    }
    static Text APOasRawData(AudioMetaData& m, const AudioPictureObject& picture) { return m.APOasRawData(picture); }
    static void ReadID3Block(AudioMetaData& m, BinaryStream& stream) { m.ReadID3Block(stream); }
};
