// The join without any window: copies the sources' planned bytes, in list order, into a
// temporary file beside the output, makes a Xing/Info or VBRI header in its first frame tell the
// whole joined audio, and gives the file the output's name once the run has finished.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/binary_stream.h"
#include "runtime/folder_item.h"
#include "stitch/joined_audio_header.h"

class AudioMetaData;

// The source that path names (the same file, through any link or relative path), if any;
// nullptr entries and sources that cannot be found never match.
std::shared_ptr<FolderItem> SourceNamedBy(const std::filesystem::path& path,
                                          const std::vector<std::shared_ptr<FolderItem>>& sources);

// Whether name is one that a run into output gives its files beside it: its temporary file, or
// the tag writer's copy of that file.
bool IsJoinFileName(std::string_view name, const std::filesystem::path& output);

class StitchJoin {
public:
    // A run that does not finish leaves no file behind, and a file that had the output's name
    // stays as it was; the temporary file of a run that was killed outright is removed by the
    // next run into the same output name. Failures (a source that cannot be opened, a read or
    // write that fails) raise IOException with the file (a source, or the output for the joined
    // file) and errno.
    enum class Outcome { Finished, Stopped };

    struct Hooks {
        // The stop flag, tested before a source is opened, after it was opened, before every
        // chunk, after it was closed, before its progress is shown, and after the tag step.
        std::function<bool()> StopRequested = nullptr;
        // After every chunk written (the engine then yields).
        std::function<void()> ChunkWritten = nullptr;
        // A source's tags, after its bytes were copied.
        std::function<void(const AudioMetaData& tags)> SourceCopied = nullptr;
        // The index (1 upwards) of the source just finished.
        std::function<void(int index)> SourceFinished = nullptr;
        // The joined audio is complete in the temporary file; the file takes the output's name
        // after this returns. A tag writer that renames a new file over it hands that file's
        // locked descriptor to hold, so that the run's lock on its file never lapses.
        std::function<void(const FolderItem& joined, const std::function<void(int descriptor)>& hold)> TagStep = nullptr;
    };

    // The bytes of one source that the output holds: [start, end) of the source, at offset in
    // the output.
    struct CopiedRange {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint64_t offset = 0;
    };

    static constexpr std::uint64_t kChunkSize = std::uint64_t{1} << 20;

    StitchJoin(std::filesystem::path output, Hooks hooks);
    ~StitchJoin();
    StitchJoin(const StitchJoin&) = delete;
    StitchJoin& operator=(const StitchJoin&) = delete;

    // Joins sources 1 to count (source(i) may be nullptr: it cannot be opened). Runs once. Each
    // source(i) is asked for once, before anything is created; an output that is one of the
    // sources (the same file, through any name) is refused with an IOException.
    Outcome Run(int count, const std::function<std::shared_ptr<FolderItem>(int index)>& source);

    // Per source copied so far, in list order.
    const std::vector<CopiedRange>& Ranges() const { return ranges_; }
    std::uint64_t BytesWritten() const { return written_; }
    // The temporary file while the run goes on; empty before and after.
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

private:
    bool Stop() const { return hooks_.StopRequested && hooks_.StopRequested(); }
    void CreateTemporary();
    // Copies one source; false when the stop flag ended the copy.
    bool CopySource(int index, const FolderItem& item);
    void Write(std::string_view bytes);
    void FinishOutput();
    // Holds the lock of the file that descriptor is open on, in place of the one held so far.
    void Hold(int descriptor);
    // Makes sure the lock held is that of the file that the temporary name gives after the tag
    // step, which may have replaced it.
    void HoldTemporary();
    void Discard();

    std::filesystem::path output_;
    Hooks hooks_;
    std::filesystem::path temporary_;
    std::unique_ptr<BinaryStream> out_;
    // Holds the temporary file's lock from its creation to its rename or removal, also while
    // out_ is closed (the tag step), so that no other run takes it for abandoned.
    int lock_ = -1;
    // Watches the bytes written, to make the first frame's VBR header tell the whole join.
    JoinedAudioHeader header_;
    std::vector<CopiedRange> ranges_;
    std::uint64_t written_ = 0;
};
