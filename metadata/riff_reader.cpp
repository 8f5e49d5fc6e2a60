// WAV and AIFF chunk reading.
#include "metadata/audio_metadata.h"

void AudioMetaData::ReadWAVFile(BinaryStream&) {}
void AudioMetaData::ReadAIFFFile(BinaryStream&) {}
