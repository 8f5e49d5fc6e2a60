// The framework's FileType: a name and file-name extensions; the Mac type and creator codes are
// kept as data only.
#pragma once

#include <filesystem>

#include <QString>
#include <QStringList>

struct FileType {
    QString Name;
    QString Extensions;  // ".mp3;.swa"
    QString MacType;
    QString MacCreator;

    QStringList ExtensionList() const;
    // The file's extension is one of ours (ignoring case).
    bool Matches(const std::filesystem::path& path) const;
    // "audio/mp3 (*.mp3 *.swa)" for a file dialog.
    QString DialogFilter() const;
};
