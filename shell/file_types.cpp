// FileTypes.
#include "shell/file_types.h"

namespace FileTypes {

// Each stays empty until _Initialize assigns it; the accessors hand out raw pointers into these
// owners.
std::unique_ptr<FileType> pSpecialAny;
std::unique_ptr<FileType> pPrefsFile;
std::unique_ptr<FileType> pAudioMp3;
std::unique_ptr<FileType> pAudioM4a;

namespace {
std::unique_ptr<FileType> Make(const QString& name, const QString& extensions, const QString& macType,
                               const QString& macCreator) {
    auto type = std::make_unique<FileType>();
    type->Name = name;
    type->Extensions = extensions;
    type->MacType = macType;
    type->MacCreator = macCreator;
    return type;
}
}  // namespace

void _Initialize() {
    pSpecialAny = Make("special/any", "", "????", "????");
    pPrefsFile = Make("Prefs File", "", "pref", "Krvn");
    // Extensions form a semicolon-separated list, so the mp3 type covers two of them.
    pAudioMp3 = Make("audio/mp3", ".mp3;.swa", "", "");
    pAudioM4a = Make("audio/m4a", ".m4a", "M4A", "hook");
}

FileType* AudioMp3() { return pAudioMp3.get(); }
FileType* AudioM4a() { return pAudioM4a.get(); }

FileType* ByName(const QString& name) {
    // The list fixes the search order. Null entries are skipped, so before _Initialize every name
    // gives nullptr. Names compare with Qt::CaseInsensitive, so "prefs file" finds pPrefsFile.
    for (auto* type : {pSpecialAny.get(), pPrefsFile.get(), pAudioMp3.get(), pAudioM4a.get()}) {
        if (type != nullptr && type->Name.compare(name, Qt::CaseInsensitive) == 0) return type;
    }
    return nullptr;
}

}  // namespace FileTypes
