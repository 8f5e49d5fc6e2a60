// FileType.
#include "framework/file_type.h"

QStringList FileType::ExtensionList() const {
    QStringList list;
    // Each part is trimmed, empty parts are dropped and a missing dot is added: " mp3; .SWA;"
    // gives ".mp3" and ".SWA".
    for (QString part : Extensions.split(';', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (!part.isEmpty()) list << (part.startsWith('.') ? part : "." + part);
    }
    return list;
}

bool FileType::Matches(const std::filesystem::path& path) const {
    const QString extension = QString::fromStdString(path.extension().string());
    // path.extension() includes the dot, such as ".mp3"; a file with no extension never matches,
    // and case is ignored, so "song.MP3" matches ".mp3".
    if (extension.isEmpty()) return false;
    for (const QString& candidate : ExtensionList()) {
        if (candidate.compare(extension, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QString FileType::DialogFilter() const {
    QStringList patterns;
    for (const QString& extension : ExtensionList()) patterns << "*" + extension;
    // Name "audio/mp3" with ".mp3;.swa" gives "audio/mp3 (*.mp3 *.swa)".
    return Name + " (" + patterns.join(' ') + ")";
}
