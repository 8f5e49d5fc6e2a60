// Looking up and writing the agreement marker.
#include "shell/agreement_marker.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "runtime/runtime_exception.h"

namespace AgreementMarker {

namespace {

// Both entry points go through this check, so a missing folder raises NilObjectException before
// any file is touched; the marker is the kName child of the folder.
FolderItem Marker(const FolderItem* folder) {
    if (folder == nullptr) throw NilObjectException("no application-support folder");
    return folder->Child(kName);
}

}  // namespace

bool Exists(const FolderItem* folder) { return Marker(folder).Exists(); }

void Write(const FolderItem* folder) {
    const FolderItem marker = Marker(folder);
    // Removing the old marker first means it always ends up holding just the one line; a failed
    // removal stops the write with the error's message.
    if (marker.Exists()) {
        std::error_code ec;
        std::filesystem::remove(marker.Path(), ec);
        if (ec) throw NilObjectException("cannot delete " + marker.Path().string() + ": " + ec.message());
    }
    // In glibc the "e" in the mode opens the file close-on-exec, so child processes do not inherit
    // it; "w" creates or truncates.
    std::FILE* file = std::fopen(marker.Path().c_str(), "we");
    if (file == nullptr) throw NilObjectException("cannot create " + marker.Path().string() + ": " + std::strerror(errno));
    const bool written = std::fputs("Agreed\n", file) >= 0;
    // fclose runs even when fputs failed, so the handle is always released before either failure
    // is reported.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) throw NilObjectException("cannot write " + marker.Path().string());
}

}  // namespace AgreementMarker
