// AudioMetaData: the tag of one audio file in one common set of properties, read from
// MP3 (ID3v1, ID3v2), MPEG-4, WAV, AIFF and ASF files and written into MP3 files.
// Its members are defined in one source file per format or payload kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "metadata/audio_multi_language_string_object.h"
#include "runtime/binary_stream.h"
#include "runtime/dictionary.h"
#include "runtime/folder_item.h"
#include "runtime/memory_block.h"
#include "runtime/text.h"

class AudioPictureObject;

class AudioMetaData {
public:
    // File kinds (MetaDataKind).
    static constexpr std::int32_t kKindNone = 0;
    static constexpr std::int32_t kKindID3 = 1;  // MP3: ID3v2 at the start or ID3v1 at the end
    static constexpr std::int32_t kKindASF = 2;
    static constexpr std::int32_t kKindMPEG4 = 3;
    static constexpr std::int32_t kKindAIFF = 4;
    static constexpr std::int32_t kKindWAV = 5;

    // Error codes (0: none).
    static constexpr std::int32_t kErrorNoFile = 1;
    static constexpr std::int32_t kErrorLocked = 2;
    static constexpr std::int32_t kErrorCannotOpen = 3;  // also: the write failed, or the tag is too large
    static constexpr std::int32_t kErrorNotReadable = 4;
    static constexpr std::int32_t kErrorNotWriteable = 5;
    static constexpr std::int32_t kErrorUnrecognised = 6;  // Read: no kind recognised; WriteTo: no audio

    // Reading constructor: f may be nullptr (the framework's Nil).
    AudioMetaData(const FolderItem* f, bool dump);
    // Writing constructor: kind code, major and minor tag version.
    AudioMetaData(std::int32_t kind, std::int32_t major, std::int32_t minor);
    virtual ~AudioMetaData();

    virtual void Read(const FolderItem* f, bool dump);
    virtual std::string TagVersion() const;
    virtual std::string TagType() const;
    virtual bool WriteTo(const FolderItem* f);
    virtual std::int32_t MetaDataKind() const;
    // Decodes UTF-16 from offset to the end of m; swaps the bytes of big-endian units in m.
    virtual Text readUTF16String(MemoryBlock& m, std::int32_t offset);

    Text Album;
    Text Artist;
    std::vector<std::shared_ptr<AudioMultiLanguageStringObject>> Comments;
    Text Genre;
    Text Title;
    std::int32_t Year = 0;
    std::int32_t TrackNumber = 0;
    std::int32_t TAGMajorVersion = 0;
    std::int32_t TAGMinorVersion = 0;
    std::int32_t TAGBugVersion = 0;
    Text Composer;
    Text Grouping;
    std::int32_t DiskNumber = 0;
    std::int32_t TrackCount = 0;
    std::int32_t DiskCount = 0;
    Text EncoderUsed;
    // Nil (nullptr) until a read opens its file or the writing constructor runs.
    std::shared_ptr<Dictionary> AllTags;
    std::int32_t Error = 0;
    std::int32_t FileFlags = 0;
    Text Publisher;
    Text Copyright;
    // Shared tables: genre number to name, picture type number to description.
    static std::shared_ptr<Dictionary> PictureTypes;
    static std::shared_ptr<Dictionary> Genres;
    std::vector<std::shared_ptr<AudioMultiLanguageStringObject>> Lyrics;
    std::vector<std::shared_ptr<AudioPictureObject>> artwork;
    Text ModifiedBy;
    std::int32_t BeatsPerMInute = 0;
    // Set by WriteTo only when rewriting a file with several hard links failed after the
    // file itself was touched: the complete new file, left beside it. Empty otherwise.
    std::string RecoveryCopy;
    // Set by WriteTo with Error 2 to 5: the system's errno behind the failure; 0 when the system
    // gave none (a tag too large, a file that changed while it was rewritten); ECANCELED when
    // StopRequested gave the rewrite up.
    int ErrorNumber = 0;
    // Asked by WriteTo after every chunk that a rewrite copies: true gives the rewrite up before
    // the file itself is touched (False, Error 3). Unset: never.
    std::function<bool()> StopRequested;
    // Called by WriteTo once a rewrite has renamed its copy over the file, with the new file's
    // descriptor, still locked against the removal of abandoned replacement files, just before
    // WriteTo closes it: a caller that must keep the file locked takes a duplicate.
    std::function<void(int descriptor)> HoldReplacement;

private:
    friend struct AudioMetaDataTestAccess;

    bool DumpAllTags = false;
    std::int32_t IntMetaDataKind = 0;

    // Tables.
    Text GenreFromID(std::int32_t id) const;
    std::int32_t GenreID(const Text& name) const;
    void CreateDictionaries();
    // Diagnostic log.
    void Log(const std::string& text);
    // Reading.
    void ResetForRead();
    void ReadID3v1Record(BinaryStream& stream);
    void ReadID3Block(BinaryStream& stream);
    // Kind branches of Read; each leaves the stream open for Read to close.
    void ReadMPEG4File(BinaryStream& stream);
    void ReadWAVFile(BinaryStream& stream);
    void ReadAIFFFile(BinaryStream& stream);
    void ReadASFFile(BinaryStream& stream);
    std::int32_t AsInteger(const Text& data);
    Text TagDataAsString(const Text& data);
    std::shared_ptr<AudioMultiLanguageStringObject> createAMLSO(const Text& data);
    std::shared_ptr<AudioPictureObject> createPicture(const Text& data);
    // depth: containers entered above this one; deeper than kMaxAtomDepth a container is skipped.
    void ReadQTAtom(BinaryStream& stream, double size, std::int32_t depth = 0);
    void ReadQTItem(BinaryStream& stream, const Text& name, std::int32_t size);
    Text ReadWindowsUTF16String(BinaryStream& stream, std::int32_t length);
    Text ReadGUID(BinaryStream& stream);
    void ProcessASFTag(const Text& name, const Text& value);
    bool ReadASFExtendedContentDescription(BinaryStream& stream);
    bool ReadASFHeaderExtension(BinaryStream& stream);
    bool ReadASFMetadataLibrary(BinaryStream& stream);
    Text ReadASFValue(BinaryStream& stream, std::int32_t type, std::uint64_t length, bool inRecord);
    void ReadRIFFChunks(BinaryStream& stream, bool aiff);
    void ReadAIFFComments(BinaryStream& stream);
    // Writing (Error 3 also covers a tag too large to be written: a frame block of 2^28 bytes
    // or more, or an ID3v2.2 frame of 2^24 bytes or more, refused before any byte is written).
    Text StringAsTagData(const Text& value);
    // Comment payload. A Language shorter than three bytes is filled up with "X" (an empty
    // one gives "XXX", the ID3v2 code for an unknown language). In the UTF-16 encoding the
    // description is written like the text: FF FE, UTF-16LE, 00 00.
    Text AMLSOAsRAWData(const AudioMultiLanguageStringObject& object);
    void UpdateTagInfo(const Text& key, const Text& value);
    void SwapBytes(MemoryBlock& block);
    double AsSynchSafe(double value);
    // Picture payload. An ID3v2.2 "PIC" of a picture that is neither JPEG nor PNG gets the
    // image format code "Unk" (always exactly three bytes).
    Text APOasRawData(const AudioPictureObject& picture);
    // Maps the properties into AllTags and serialises every entry; false when the block
    // or one of its frames is too large for the tag version.
    bool BuildFrameBlock(std::string& block);
    std::string ID3v1Record();
};
