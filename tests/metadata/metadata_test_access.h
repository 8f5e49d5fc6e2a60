// Test access to AudioMetaData's private members.
#pragma once

#include "metadata/audio_metadata.h"

// Each static function takes the object and calls or reads the same-named private member. This
// compiles only where AudioMetaData grants this struct access.
struct AudioMetaDataTestAccess {
    // Reads a data member rather than calling a function.
    static bool DumpAllTags(const AudioMetaData& m) { return m.DumpAllTags; }
    static Text GenreFromID(const AudioMetaData& m, std::int32_t id) { return m.GenreFromID(id); }
    static std::int32_t GenreID(const AudioMetaData& m, const Text& name) { return m.GenreID(name); }
    static Text ReadGUID(AudioMetaData& m, BinaryStream& s) { return m.ReadGUID(s); }
    static std::int32_t AsInteger(AudioMetaData& m, const Text& data) { return m.AsInteger(data); }
    static Text TagDataAsString(AudioMetaData& m, const Text& data) { return m.TagDataAsString(data); }
    static std::shared_ptr<AudioMultiLanguageStringObject> createAMLSO(AudioMetaData& m, const Text& data) {
        return m.createAMLSO(data);
    }
    static std::shared_ptr<AudioPictureObject> createPicture(AudioMetaData& m, const Text& data) {
        return m.createPicture(data);
    }
    static Text APOasRawData(AudioMetaData& m, const AudioPictureObject& picture) { return m.APOasRawData(picture); }
    // Writing.
    static Text StringAsTagData(AudioMetaData& m, const Text& value) { return m.StringAsTagData(value); }
    static Text AMLSOAsRAWData(AudioMetaData& m, const AudioMultiLanguageStringObject& o) { return m.AMLSOAsRAWData(o); }
    static void UpdateTagInfo(AudioMetaData& m, const Text& key, const Text& value) { m.UpdateTagInfo(key, value); }
    static void SwapBytes(AudioMetaData& m, MemoryBlock& block) { m.SwapBytes(block); }
    static double AsSynchSafe(AudioMetaData& m, double value) { return m.AsSynchSafe(value); }
    // Fills block through the reference and returns the member's bool result.
    static bool BuildFrameBlock(AudioMetaData& m, std::string& block) { return m.BuildFrameBlock(block); }
    static std::string ID3v1Record(AudioMetaData& m) { return m.ID3v1Record(); }
};
