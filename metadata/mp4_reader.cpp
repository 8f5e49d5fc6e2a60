// MPEG-4 item atom reading.
#include "metadata/audio_metadata.h"

void AudioMetaData::ReadMPEG4File(BinaryStream&) {}
