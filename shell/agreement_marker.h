// The agreement marker "KR2xAgreed": present once the user has agreed.
#pragma once

#include "runtime/folder_item.h"

namespace AgreementMarker {

inline constexpr const char* kName = "KR2xAgreed";

// Whether the marker exists in the application-support folder.
// NilObjectException when the folder is none.
bool Exists(const FolderItem* folder);
// Deletes an existing marker, then writes the line "Agreed" (the text and one line end).
// NilObjectException when the folder is none or the marker cannot be deleted, created or written.
void Write(const FolderItem* folder);

}  // namespace AgreementMarker
