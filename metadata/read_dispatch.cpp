// AudioMetaData.Read: opening the file, the title from its name, kind detection and dispatch.
#include "metadata/audio_metadata.h"

#include "metadata/audio_picture_object.h"
#include "metadata/stream_magic.h"
#include "runtime/special_folders.h"
#include "runtime/text_functions.h"

namespace {

// Compared with the first GUID of the file, letter case ignored; this test runs only when none of
// the magic texts before it matched.
constexpr const char* kASFHeaderGUID = "75B22630-668E-11CF-A6D9-00AA0062CE6C";

// The file name with "_" and "-" as blanks and the last extension cut off.
std::string TitleFromFileName(const std::string& name) {
    // For example, "My_Song-01.mp3" becomes "My Song 01", and "a.b.mp3" keeps "a.b" because only
    // the text after the last dot is cut. A name without a dot stays whole.
    std::string title = ReplaceAll(ReplaceAll(name, "_", " "), "-", " ");
    const std::size_t dot = title.rfind('.');
    if (dot != std::string::npos) title.resize(dot);
    return title;
}

}  // namespace

// DumpAllTags is saved and put back because assigning a new object would clear it.
void AudioMetaData::ResetForRead() {
    const bool dump = DumpAllTags;
    *this = AudioMetaData(nullptr, false);
    DumpAllTags = dump;
}

void AudioMetaData::Read(const FolderItem* f, bool dump) {
    Error = 0;
    // These early returns come before the reset, so a null item or a file that cannot be opened
    // leaves the earlier fields as they were, with Error 0.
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

    // An ID3v2 header at the start wins over an ID3v1 record at the end. Each later test runs only
    // while no kind has been found yet.
    if (MagicAt(*stream, 0, "ID3")) {
        IntMetaDataKind = kKindID3;
        TAGMajorVersion = 2;
    }
    // The length check keeps the unsigned offset from wrapping below zero.
    if (MetaDataKind() == kKindNone && stream->Length() >= 128 && MagicAt(*stream, stream->Length() - 128, "TAG")) {
        IntMetaDataKind = kKindID3;
        TAGMajorVersion = 1;
    }
    if (MetaDataKind() == kKindNone && MagicAt(*stream, 4, "ftyp")) IntMetaDataKind = kKindMPEG4;
    if (MetaDataKind() == kKindNone && MagicAt(*stream, 0, "FORM")) IntMetaDataKind = kKindAIFF;
    if (MetaDataKind() == kKindNone && MagicAt(*stream, 0, "RIFF")) IntMetaDataKind = kKindWAV;
    if (MetaDataKind() == kKindNone) {
        // MagicAt has moved the position, so the GUID is read from the start again.
        stream->SetPosition(0);
        if (SameText(ReadGUID(*stream), Text(kASFHeaderGUID))) IntMetaDataKind = kKindASF;
    }

    switch (MetaDataKind()) {
        case kKindNone:
            Error = kErrorUnrecognised;
            break;
        case kKindID3:
            if (TAGMajorVersion == 2) {
                ReadID3Block(*stream);
            } else if (TAGMajorVersion == 1) {
                ReadID3v1Record(*stream);
            }
            break;
        case kKindMPEG4: ReadMPEG4File(*stream); break;
        case kKindWAV: ReadWAVFile(*stream); break;
        case kKindAIFF: ReadAIFFFile(*stream); break;
        case kKindASF: ReadASFFile(*stream); break;
        default: break;
    }

    stream->Close();
    if (DumpAllTags) Log("Picture Count: " + Str(static_cast<std::int64_t>(artwork.size())));
}

void AudioMetaData::Log(const std::string& text) {
    // Appends each line to AudioMetaData.log on the desktop.
    FolderItem(SpecialFolder::Desktop()).Child("AudioMetaData.log").AppendLineToTextFile(text);
}
