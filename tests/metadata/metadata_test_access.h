// Test access to AudioMetaData's private members.
#pragma once

#include "metadata/audio_metadata.h"

struct AudioMetaDataTestAccess {
    static bool DumpAllTags(const AudioMetaData& m) { return m.DumpAllTags; }
    static Text GenreFromID(const AudioMetaData& m, std::int32_t id) { return m.GenreFromID(id); }
    static std::int32_t GenreID(const AudioMetaData& m, const Text& name) { return m.GenreID(name); }
    static Text ReadGUID(AudioMetaData& m, BinaryStream& s) { return m.ReadGUID(s); }
};
