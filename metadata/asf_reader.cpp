// ASF header object reading.
#include "metadata/audio_metadata.h"

void AudioMetaData::ReadASFFile(BinaryStream&) {}
