// FileTypes: the program's four file types.
#pragma once

#include <memory>

#include <QString>

#include "framework/file_type.h"

namespace FileTypes {
extern std::unique_ptr<FileType> pSpecialAny;
extern std::unique_ptr<FileType> pPrefsFile;
extern std::unique_ptr<FileType> pAudioMp3;
extern std::unique_ptr<FileType> pAudioM4a;

// Builds the four types; once at start-up.
void _Initialize();
// The stored types (nullptr before _Initialize).
FileType* AudioMp3();
FileType* AudioM4a();
// One of the four by its name ("Prefs File"), ignoring case; nullptr when none has it.
FileType* ByName(const QString& name);
}  // namespace FileTypes
