// ID3 tag writing into MP3 files: checks, locating the audio, in-place writes and safe rewrites.
//
// A rewrite never empties the file: the new file (tag, then the kept audio copied in chunks)
// is built in a temporary file beside the real one, synced, given the original's mode and
// owner, and renamed over it. A file with several hard links is instead overwritten from the
// synced temporary copy, renamed as a recovery copy first and the disk room reserved, and the
// copy is removed only once the file is synced. A rewrite gives up when the file changed while
// it was copied. Any failure after the file was opened gives False with Error 3, and ErrorNumber
// keeps the system's reason.
#include "metadata/audio_metadata.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "metadata/stream_magic.h"
#include "runtime/replacement_file.h"
#include "runtime/yield_hook.h"

namespace {

constexpr std::uint64_t kChunkSize = 1 << 20;
// The names of a rewrite's copy, and of the copy kept when a hard-linked file's overwrite failed.
constexpr std::string_view kCopyMarker = ".tagwrite-";
constexpr std::string_view kRecoveryMarker = ".recovered-";
constexpr std::int64_t kLargestSynchSafe = (1 << 28) - 1;

enum class OldTag { None, ID3v2Head, ID3v1Tail, BareAudio };

struct AudioLocation {
    OldTag tag = OldTag::None;
    std::int64_t oldTagSize = 0;   // ID3v2 head only: the size its header declares
    std::int64_t oldSpace = 0;     // ID3v2 head only: the bytes after the header it takes, a footer included
    std::string oldSizeBytes;      // ID3v2 head only: header bytes 6 to 9
    std::uint64_t start = 0;       // the kept audio
    std::uint64_t length = 0;
};

// The first byte that is not 0 from offset 0, read in chunks; the file's length when none.
std::uint64_t FirstNonZero(BinaryStream& stream) {
    stream.SetPosition(0);
    std::uint64_t position = 0;
    while (position < stream.Length()) {
        const std::string chunk = stream.Read(64 * 1024);
        if (chunk.empty()) break;
        const std::size_t at = chunk.find_first_not_of('\0');
        if (at != std::string::npos) return position + at;
        position += chunk.size();
        YieldToOthers();
    }
    return stream.Length();
}

bool WriteZeros(BinaryStream& stream, std::uint64_t count) {
    const std::string zeros(static_cast<std::size_t>(std::min(count, kChunkSize)), '\0');
    while (count > 0 && !stream.WriteError()) {
        const std::uint64_t take = std::min<std::uint64_t>(count, zeros.size());
        stream.Write(std::string_view(zeros).substr(0, static_cast<std::size_t>(take)));
        count -= take;
        YieldToOthers();
    }
    return !stream.WriteError();
}

// Copies length bytes from source (at start) to the end of target, chunk by chunk; false when a
// read or write fails or, after a chunk, stop answers true.
bool CopyBytes(BinaryStream& source, std::uint64_t start, std::uint64_t length, BinaryStream& target,
               const std::function<bool()>& stop = nullptr) {
    source.SetPosition(start);
    while (length > 0) {
        const std::uint64_t take = std::min(length, kChunkSize);
        const std::string chunk = source.Read(take);
        if (chunk.size() != take) return false;
        target.Write(chunk);
        if (target.WriteError()) return false;
        length -= take;
        YieldToOthers();
        if (stop && stop()) return false;
    }
    return true;
}

// Whether the file behind stream still has the size the stream found when it was opened, which
// the audio was located by, and the modification time it had then.
bool Unchanged(const BinaryStream& stream, const struct stat& opened) {
    struct stat now {};
    return ::fstat(stream.Descriptor(), &now) == 0 && static_cast<std::uint64_t>(now.st_size) == stream.Length() &&
           now.st_mtim.tv_sec == opened.st_mtim.tv_sec && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec;
}

// Renames from to to unless to exists; on a file system that cannot tell, a plain rename.
bool RenameKeepingExisting(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    return errno == EINVAL && ::rename(from.c_str(), to.c_str()) == 0;
}

// Replaces the file behind original (the stream open on it, read-write; opened is its state
// when it was opened) with prefix, the kept audio and suffix. On failure the file is unchanged
// and the temporary file removed, except when a hard-linked file failed while being
// overwritten: then the complete copy is left as ".NAME.recovered-XXXXXXXX", named in the
// writer's RecoveryCopy. The writer's ErrorNumber gets the system's errno of a failure (0 when
// it gave none); its StopRequested may give the copy up, its HoldReplacement takes the new file.
bool RewriteFile(BinaryStream& original, const struct stat& opened, const std::filesystem::path& path,
                 const std::string& prefix, const AudioLocation& audio, const std::string& suffix, AudioMetaData& writer) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);  // follows symbolic links
    if (ec) {
        writer.ErrorNumber = ec.value();
        return false;
    }

    // What a write of this file left when it was killed outright; a live write's copy is locked.
    RemoveAbandonedReplacementFiles(real.parent_path(),
                                    [&](std::string_view name) { return IsReplacementName(name, real, kCopyMarker); });
    std::filesystem::path name;
    const int fd = CreateReplacementFile(real, kCopyMarker, 0600, name);
    if (fd < 0) {
        writer.ErrorNumber = errno;
        return false;
    }
    BinaryStream copy(fd, true);
    auto fail = [&](int number) {
        writer.ErrorNumber = number;
        copy.Close();
        ::unlink(name.c_str());
        return false;
    };
    bool stopped = false;
    auto stop = [&] { return stopped = writer.StopRequested && writer.StopRequested(); };
    // A failed copy: the read of the original or the write of the copy, or a stop.
    auto copyFailed = [&] {
        if (stopped) return fail(ECANCELED);
        return fail(copy.WriteError() ? copy.WriteErrorNumber() : original.ReadErrorNumber());
    };

    copy.Write(prefix);
    if (copy.WriteError() || !CopyBytes(original, audio.start, audio.length, copy, stop)) return copyFailed();
    copy.Write(suffix);
    if (copy.WriteError()) return copyFailed();
    // Owner first: a change of owner may clear the set-user-ID bits that the mode then restores.
    if (::fchown(fd, opened.st_uid, opened.st_gid) != 0) {
        // Not permitted for an ordinary user; the file keeps the caller's owner.
    }
    if (::fchmod(fd, opened.st_mode & 07777) != 0) return fail(errno);
    if (!copy.Sync()) return fail(copy.WriteErrorNumber());
    // What another process wrote meanwhile (an append, say) is not in the copy: rather than
    // lose it, give up.
    if (!Unchanged(original, opened)) return fail(0);

    if (opened.st_nlink > 1) {
        // Every link must see the new contents: overwrite the file itself from the copy. Before
        // its first byte changes, the copy, then the only whole version, takes a name that no
        // removal of abandoned copies matches, and keeps it through a crash; it goes once the
        // file is synced.
        const std::string letters = name.filename().string().substr(ReplacementPrefix(real, kCopyMarker).size());
        const std::filesystem::path kept = real.parent_path() / (ReplacementPrefix(real, kRecoveryMarker) + letters);
        if (!RenameKeepingExisting(name, kept)) return fail(errno);
        name = kept;
        SyncFolder(real.parent_path());
        // The room is reserved first, so that a full disk cannot leave a half-new file behind.
        if (!original.Reserve(copy.Length())) return fail(errno);
        original.SetPosition(0);
        if (!CopyBytes(copy, 0, copy.Length(), original) || !original.SetLength(copy.Length()) || !original.Sync()) {
            writer.ErrorNumber = original.WriteError() ? original.WriteErrorNumber() : copy.ReadErrorNumber();
            copy.Close();
            writer.RecoveryCopy = name.string();
            return false;
        }
        copy.Close();
        ::unlink(name.c_str());
        return true;
    }
    // The copy keeps its lock until it has the target's name, and the caller may keep it on: no
    // removal of abandoned replacement files may take it meanwhile.
    if (::rename(name.c_str(), real.c_str()) != 0) return fail(errno);
    if (writer.HoldReplacement) writer.HoldReplacement(fd);
    copy.Close();
    SyncFolder(real.parent_path());
    return true;
}

}  // namespace

double AudioMetaData::AsSynchSafe(double value) {
    const auto bits = static_cast<std::uint32_t>(value == value ? static_cast<std::int64_t>(value) : 0);
    return static_cast<double>((bits & 0x7F) | ((bits & 0x3F80) << 1) | ((bits & 0x1FC000) << 2) |
                               ((bits & 0xFE00000) << 3));
}

bool AudioMetaData::WriteTo(const FolderItem* f) {
    Error = 0;
    ErrorNumber = 0;
    RecoveryCopy.clear();
    if (f == nullptr) {
        Error = kErrorNoFile;
        return false;
    }
    if (f->Locked()) {
        Error = kErrorLocked;
        ErrorNumber = EPERM;
        return false;
    }
    // The access checks' own errno where they give one (EROFS for a read-only disk, say).
    errno = 0;
    if (!f->IsReadable()) {
        Error = kErrorNotReadable;
        ErrorNumber = errno != 0 ? errno : EACCES;
        return false;
    }
    if (!f->IsWriteable()) {
        Error = kErrorNotWriteable;
        ErrorNumber = errno != 0 ? errno : EACCES;
        return false;
    }
    std::unique_ptr<BinaryStream> stream = f->OpenAsBinaryFile(true);
    if (!stream) {
        Error = kErrorCannotOpen;
        ErrorNumber = errno;
        return false;
    }
    stream->LittleEndian = false;
    const std::uint64_t length = stream->Length();
    // The state the audio is located in; a rewrite gives up when the file changes after it.
    struct stat opened {};
    if (::fstat(stream->Descriptor(), &opened) != 0) {
        Error = kErrorCannotOpen;
        ErrorNumber = errno;
        return false;
    }

    // Locate the audio. A corrupt old tag size (negative, or past the end) means no audio.
    AudioLocation audio;
    if (MagicAt(*stream, 0, "ID3")) {
        const std::uint8_t version = stream->ReadByte();
        stream->ReadByte();
        const std::uint8_t flags = stream->ReadByte();
        audio.oldSizeBytes = stream->Read(4);
        audio.oldTagSize = AsInteger(Text::Raw(audio.oldSizeBytes));
        if (audio.oldTagSize >= 0 && 10 + static_cast<std::uint64_t>(audio.oldTagSize) <= length) {
            audio.tag = OldTag::ID3v2Head;
            audio.oldSpace = audio.oldTagSize;
            // The old tag's footer goes with it; it must not end up between the new tag and the audio.
            const std::uint64_t end = 10 + static_cast<std::uint64_t>(audio.oldTagSize);
            audio.oldSpace += static_cast<std::int64_t>(ID3v2FooterSize(*stream, version, flags, end));
            audio.start = 10 + static_cast<std::uint64_t>(audio.oldSpace);
            audio.length = length - audio.start;
        }
    } else if (length >= 128 && MagicAt(*stream, length - 128, "TAG")) {
        audio.tag = OldTag::ID3v1Tail;
        audio.length = length - 128;
    } else {
        const std::uint64_t first = FirstNonZero(*stream);
        if (first < length) {
            stream->SetPosition(first);
            std::string sync = stream->Read(2);
            sync.resize(2, '\0');
            if (static_cast<unsigned char>(sync[0]) == 0xFF && (static_cast<unsigned char>(sync[1]) & 0xE0) == 0xE0) {
                audio.tag = OldTag::BareAudio;
                audio.length = length;
            }
        }
    }
    if (audio.tag == OldTag::None) {
        Error = kErrorUnrecognised;
        return false;
    }
    if (MetaDataKind() != kKindID3) return false;

    if (TAGMajorVersion == 2) {
        std::string block;
        if (!BuildFrameBlock(block)) {
            Error = kErrorCannotOpen;
            return false;
        }
        const auto blockLength = static_cast<std::int64_t>(block.size());
        const bool inPlace = audio.tag == OldTag::ID3v2Head && audio.oldSpace >= blockLength;

        // Unsynchronisation (0x80), extended header (0x40) and footer (0x10) are never applied.
        std::string header = "ID3";
        header += static_cast<char>(TAGMinorVersion & 0xFF);
        header += static_cast<char>(TAGBugVersion & 0xFF);
        header += static_cast<char>(FileFlags & 0xFF & ~0xD0);
        // In place the old tag's whole space stays the tag: the zeros after the frames are its padding.
        const std::int64_t declared = inPlace ? audio.oldSpace : blockLength;
        if (inPlace && declared > kLargestSynchSafe) {
            header += audio.oldSizeBytes;  // a plain-binary old size; it still reads back as the old size
        } else {
            const auto size = static_cast<std::uint32_t>(AsSynchSafe(static_cast<double>(declared)));
            for (int i = 3; i >= 0; --i) header += static_cast<char>((size >> (8 * i)) & 0xFF);
        }

        if (inPlace) {
            stream->SetPosition(0);
            stream->Write(header + block);
            if (!WriteZeros(*stream, static_cast<std::uint64_t>(audio.oldSpace - blockLength)) || !stream->Sync()) {
                Error = kErrorCannotOpen;
                ErrorNumber = stream->WriteErrorNumber();
                return false;
            }
            return true;
        }
        if (!RewriteFile(*stream, opened, f->Path(), header + block, audio, std::string(), *this)) {
            Error = kErrorCannotOpen;
            return false;
        }
        return true;
    }

    if (TAGMajorVersion == 1) {
        const std::string record = ID3v1Record();
        switch (audio.tag) {
            case OldTag::ID3v2Head: {
                // A record that already ends the audio is replaced, not kept inside it.
                AudioLocation kept = audio;
                if (kept.length >= 128 && MagicAt(*stream, kept.start + kept.length - 128, "TAG")) kept.length -= 128;
                if (!RewriteFile(*stream, opened, f->Path(), std::string(), kept, record, *this)) {
                    Error = kErrorCannotOpen;
                    return false;
                }
                return true;
            }
            case OldTag::ID3v1Tail: {
                stream->SetPosition(length - 128);
                const std::string old = stream->Read(128);
                stream->SetPosition(length - 128);
                stream->Write(record);
                if (stream->WriteError() || !stream->Sync()) {
                    ErrorNumber = stream->WriteErrorNumber();
                    // Best effort: put the old record back.
                    stream->SetPosition(length - 128);
                    stream->Write(old);
                    Error = kErrorCannotOpen;
                    return false;
                }
                return true;
            }
            default:
                stream->SetPosition(length);
                stream->Write(record);
                if (stream->WriteError() || !stream->Sync()) {
                    ErrorNumber = stream->WriteErrorNumber();
                    stream->SetLength(length);
                    Error = kErrorCannotOpen;
                    return false;
                }
                return true;
        }
    }
    return false;
}
