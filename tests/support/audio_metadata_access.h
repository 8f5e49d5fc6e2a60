// Test access to AudioMetaData's private members (the class befriends AudioMetaDataTestAccess).
#pragma once

#include <string>

#include "metadata/audio_metadata.h"

// Each member forwards to the AudioMetaData private member of the same name on m and returns its
// result, so tests can call them without making them public.
struct AudioMetaDataTestAccess {
    // Writing.
    static Text StringAsTagData(AudioMetaData& m, const Text& value) { return m.StringAsTagData(value); }
    // Takes the multi-language string object by const reference and passes it through unchanged.
    static Text AMLSOAsRAWData(AudioMetaData& m, const AudioMultiLanguageStringObject& o) { return m.AMLSOAsRAWData(o); }
    static void UpdateTagInfo(AudioMetaData& m, const Text& key, const Text& value) { m.UpdateTagInfo(key, value); }
    static void SwapBytes(AudioMetaData& m, MemoryBlock& block) { m.SwapBytes(block); }
    static double AsSynchSafe(AudioMetaData& m, double value) { return m.AsSynchSafe(value); }
    // block is passed by reference so the member can fill it; the bool is the member's own result.
    static bool BuildFrameBlock(AudioMetaData& m, std::string& block) { return m.BuildFrameBlock(block); }
    static std::string ID3v1Record(AudioMetaData& m) { return m.ID3v1Record(); }
};
