// The join's copy loop, its temporary file and the rename that completes it.
#include "stitch/stitch_join.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "metadata/audio_metadata.h"
#include "runtime/replacement_file.h"
#include "runtime/runtime_exception.h"
#include "runtime/same_file.h"
#include "runtime/yield_hook.h"
#include "stitch/stitch_plan.h"

namespace {

// The names of the join's temporary file and of the tag writer's copies of it.
constexpr std::string_view kTemporaryMarker = ".stitch-";
constexpr std::string_view kTagWriterMarker = ".tagwrite-";

}  // namespace

std::shared_ptr<FolderItem> SourceNamedBy(const std::filesystem::path& path,
                                          const std::vector<std::shared_ptr<FolderItem>>& sources) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return nullptr;
    for (const std::shared_ptr<FolderItem>& source : sources) {
        struct stat other {};
        if (source != nullptr && ::stat(source->Path().c_str(), &other) == 0 && SameFile(other, target)) return source;
    }
    return nullptr;
}

bool IsJoinFileName(std::string_view name, const std::filesystem::path& output) {
    return IsReplacementName(name, output, kTemporaryMarker) ||
           IsReplacementOfReplacementName(name, output, kTemporaryMarker, kTagWriterMarker);
}

StitchJoin::StitchJoin(std::filesystem::path output, Hooks hooks) : output_(std::move(output)), hooks_(std::move(hooks)) {}

StitchJoin::~StitchJoin() { Discard(); }

void StitchJoin::Discard() {
    out_.reset();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    // Unlocked only once it is gone.
    if (lock_ >= 0) {
        ::close(lock_);
        lock_ = -1;
    }
}

void StitchJoin::CreateTemporary() {
    // Beside the file the output names (a link's target), so the rename stays on one file system.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(output_, ec);
    if (!ec) output_ = real;
    // What runs into this name left behind when something no handler sees ended them (SIGKILL, a
    // crash, a power cut): their temporary files and the tag writer's copies of these. A live
    // run's files are locked and stay; only names that runs into this name make are looked at.
    RemoveAbandonedReplacementFiles(output_.parent_path(),
                                    [this](std::string_view name) { return IsJoinFileName(name, output_); });
    // Hidden, exclusive, never through a link; its mode is an ordinary new file's.
    const int fd = CreateReplacementFile(output_, kTemporaryMarker, 0666, temporary_);
    if (fd < 0) throw IOException("creating", output_, errno);
    out_ = std::make_unique<BinaryStream>(fd, true);
    lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock_ < 0) throw IOException("locking the joined file", temporary_, errno);
}

void StitchJoin::Write(std::string_view bytes) {
    out_->Write(bytes);
    // Named by the output, which the user knows; the temporary file is hidden.
    if (out_->WriteError()) throw IOException("writing", output_, out_->WriteErrorNumber());
    written_ += bytes.size();
    header_.Observe(bytes);
}

bool StitchJoin::CopySource(int index, const FolderItem& item) {
    std::unique_ptr<BinaryStream> source = item.OpenAsBinaryFile(false);
    if (!source) throw IOException("opening", item.Path(), errno);
    if (Stop()) return false;

    AudioMetaData tags(nullptr, false);
    tags.Read(&item, false);
    const SourcePlan plan = PlanSource(index == 1, tags.MetaDataKind(), tags.TAGMajorVersion, *source);

    const std::uint64_t start = std::min(plan.start, source->Length());
    CopiedRange range{start, start, written_};
    header_.BeginSource();
    source->SetPosition(plan.start);
    while (source->Position() < plan.end) {
        if (Stop()) return false;
        const std::uint64_t count = std::min(plan.end - source->Position(), kChunkSize);
        std::string chunk = source->Read(count);
        // A read cut short without a reason: the file has lost bytes since it was opened.
        if (chunk.size() != count)
            throw IOException("reading", item.Path(), source->ReadErrorNumber() != 0 ? source->ReadErrorNumber() : ENODATA);
        Write(chunk);
        range.end += chunk.size();
        if (hooks_.ChunkWritten) hooks_.ChunkWritten();
        YieldToOthers();
    }
    ranges_.push_back(range);
    source->Close();

    if (Stop()) return false;
    if (hooks_.SourceCopied) hooks_.SourceCopied(tags);
    if (Stop()) return false;
    if (hooks_.SourceFinished) hooks_.SourceFinished(index);
    YieldToOthers();
    return true;
}

void StitchJoin::FinishOutput() {
    if (const std::optional<HeaderPatch> patch = header_.Patch()) {
        out_->SetPosition(patch->offset);
        out_->Write(patch->bytes);
        if (out_->WriteError()) throw IOException("writing", output_, out_->WriteErrorNumber());
    }
    if (!out_->Sync()) throw IOException("writing", output_, out_->WriteErrorNumber());
    out_->Close();
    out_.reset();
}

StitchJoin::Outcome StitchJoin::Run(int count, const std::function<std::shared_ptr<FolderItem>(int index)>& source) {
    std::vector<std::shared_ptr<FolderItem>> items;
    for (int index = 1; index <= count; ++index) items.push_back(source(index));
    // Replacing the output would destroy that source before it is read.
    if (SourceNamedBy(output_, items) != nullptr) throw IOException("the output " + output_.string() + " is one of the sources");
    CreateTemporary();
    for (int index = 1; index <= count; ++index) {
        if (Stop()) {
            Discard();
            return Outcome::Stopped;
        }
        const std::shared_ptr<FolderItem>& item = items[static_cast<std::size_t>(index - 1)];
        if (item == nullptr) throw NilObjectException("source " + std::to_string(index));
        if (!CopySource(index, *item)) {
            Discard();
            return Outcome::Stopped;
        }
    }
    FinishOutput();
    if (hooks_.TagStep) hooks_.TagStep(FolderItem(temporary_), [this](int descriptor) { Hold(descriptor); });
    // The program is closing while the user settled the tag: nothing is made.
    if (Stop()) {
        Discard();
        return Outcome::Stopped;
    }
    HoldTemporary();
    if (::rename(temporary_.c_str(), output_.c_str()) != 0) throw IOException("naming the joined file", output_, errno);
    temporary_.clear();
    Discard();
    SyncFolder(output_.parent_path());
    return Outcome::Finished;
}

void StitchJoin::Hold(int descriptor) {
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw IOException("locking the joined file", temporary_, errno);
    ::close(lock_);
    lock_ = fd;
}

void StitchJoin::HoldTemporary() {
    if (NamesHeldFile(temporary_, lock_)) return;
    // The tag step put another file in its place without handing over its lock; it is locked
    // now, unless something else holds it or it is gone, which fails the run rather than give
    // the output's name to a file that is not the join's.
    const int fd = LockReplacementFile(temporary_);
    if (fd < 0) throw IOException("locking the joined file", temporary_, errno);
    ::close(lock_);
    lock_ = fd;
}
