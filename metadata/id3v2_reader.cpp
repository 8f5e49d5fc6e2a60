// ID3v2 tag reading.
#include "metadata/audio_metadata.h"

void AudioMetaData::ReadID3Block(BinaryStream&) {}
