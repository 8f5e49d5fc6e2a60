// ID3v2 text and comment payloads.
#include "metadata/audio_metadata.h"

Text AudioMetaData::readUTF16String(MemoryBlock&, std::int32_t) { return Text(); }
