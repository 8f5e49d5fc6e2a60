// AudioMetaData.Read: opening the file, the title from its name, kind detection and dispatch.
#include "metadata/audio_metadata.h"

#include "metadata/audio_picture_object.h"
#include "metadata/stream_magic.h"
#include "runtime/special_folders.h"
#include "runtime/text_functions.h"

namespace {

constexpr const char* kASFHeaderGUID = "75B22630-668E-11CF-A6D9-00AA0062CE6C";

// The file name with "_" and "-" as blanks and the last extension cut off.
std::string TitleFromFileName(const std::string& name) {
    std::string title = ReplaceAll(ReplaceAll(name, "_", " "), "-", " ");
    const std::size_t dot = title.rfind('.');
    if (dot != std::string::npos) title.resize(dot);
    return title;
}

}  // namespace

void AudioMetaData::ResetForRead() {
    const bool dump = DumpAllTags;
    *this = AudioMetaData(nullptr, false);
    DumpAllTags = dump;
}

void AudioMetaData::Read(const FolderItem* f, bool dump) {
    Error = 0;
    if (f == nullptr) return;
    std::unique_ptr<BinaryStream> stream = f->OpenAsBinaryFile(false);
    if (!stream) return;

    // Two reads into one object never mix: start from a new reading object.
    ResetForRead();
    DumpAllTags = dump;
    if (DumpAllTags) Log("File: " + f->AbsolutePath());
    AllTags = std::make_shared<Dictionary>();
    stream->LittleEndian = false;
    Title = Text(TitleFromFileName(f->Name()));

    if (MagicAt(*stream, 0, "ID3")) {
        IntMetaDataKind = 1;
        TAGMajorVersion = 2;
    }
    if (MetaDataKind() == 0 && stream->Length() >= 128 && MagicAt(*stream, stream->Length() - 128, "TAG")) {
        IntMetaDataKind = 1;
        TAGMajorVersion = 1;
    }
    if (MetaDataKind() == 0 && MagicAt(*stream, 4, "ftyp")) IntMetaDataKind = 3;
    if (MetaDataKind() == 0 && MagicAt(*stream, 0, "FORM")) IntMetaDataKind = 4;
    if (MetaDataKind() == 0 && MagicAt(*stream, 0, "RIFF")) IntMetaDataKind = 5;
    if (MetaDataKind() == 0) {
        stream->SetPosition(0);
        if (SameText(ReadGUID(*stream), Text(kASFHeaderGUID))) IntMetaDataKind = 2;
    }

    switch (MetaDataKind()) {
        case 0:
            Error = 6;
            break;
        case 1:
            if (TAGMajorVersion == 2) {
                ReadID3Block(*stream);
            } else if (TAGMajorVersion == 1) {
                ReadID3v1Record(*stream);
            }
            break;
        case 3: ReadMPEG4File(*stream); break;
        case 5: ReadWAVFile(*stream); break;
        case 4: ReadAIFFFile(*stream); break;
        case 2: ReadASFFile(*stream); break;
        default: break;
    }

    stream->Close();
    if (DumpAllTags) Log("Picture Count: " + Str(static_cast<std::int64_t>(artwork.size())));
}

void AudioMetaData::Log(const std::string& text) {
    FolderItem(SpecialFolder::Desktop()).Child("AudioMetaData.log").AppendLineToTextFile(text);
}
