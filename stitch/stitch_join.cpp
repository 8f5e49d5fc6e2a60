// The join's copy loop, its temporary file and the rename that completes it.
#include "stitch/stitch_join.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "metadata/audio_metadata.h"
#include "runtime/replacement_file.h"
#include "runtime/runtime_exception.h"
#include "runtime/yield_hook.h"
#include "stitch/stitch_plan.h"

StitchJoin::StitchJoin(std::filesystem::path output, Hooks hooks) : output_(std::move(output)), hooks_(std::move(hooks)) {}

StitchJoin::~StitchJoin() { Discard(); }

void StitchJoin::Discard() {
    out_.reset();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void StitchJoin::CreateTemporary() {
    // Beside the file the output names (a link's target), so the rename stays on one file system.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(output_, ec);
    if (!ec) output_ = real;
    // Hidden, exclusive, never through a link; its mode is an ordinary new file's.
    const int fd = CreateReplacementFile(output_, ".stitch-", 0666, temporary_);
    if (fd < 0) throw IOException("creating", output_, errno);
    out_ = std::make_unique<BinaryStream>(fd, true);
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
        // One 0x00 byte that ends the file is left out.
        if (source->Position() >= source->Length() && chunk.back() == '\0') chunk.pop_back();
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
    CreateTemporary();
    for (int index = 1; index <= count; ++index) {
        if (Stop()) {
            Discard();
            return Outcome::Stopped;
        }
        const std::shared_ptr<FolderItem> item = source(index);
        if (item == nullptr) throw NilObjectException("source " + std::to_string(index));
        if (!CopySource(index, *item)) {
            Discard();
            return Outcome::Stopped;
        }
    }
    FinishOutput();
    if (hooks_.TagStep) hooks_.TagStep(FolderItem(temporary_));
    if (::rename(temporary_.c_str(), output_.c_str()) != 0) throw IOException("naming the joined file", output_, errno);
    temporary_.clear();
    SyncFolder(output_.parent_path());
    return Outcome::Finished;
}
