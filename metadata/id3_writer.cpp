// ID3 tag writing into MP3 files.
#include "metadata/audio_metadata.h"

bool AudioMetaData::WriteTo(const FolderItem*) { return false; }
