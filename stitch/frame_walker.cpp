// The frame walk: a small state machine over the bytes not yet passed on plus the piece just fed.
#include "stitch/frame_walker.h"

#include <algorithm>
#include <cstring>
#include <optional>

// The bytes from the first one not yet passed on: what was carried over, then the piece fed now.
class FrameWalker::Window {
public:
    Window(std::string_view carry, std::uint64_t start, std::string_view piece)
        : carry_(carry), start_(start), piece_(piece), pieceStart_(start + carry.size()) {}

    std::uint64_t End() const { return pieceStart_ + piece_.size(); }
    bool Has(std::uint64_t at, std::uint64_t count) const { return at + count <= End(); }

    // The bytes [from, to) in at most two parts.
    template <typename Use>
    void ForEachPart(std::uint64_t from, std::uint64_t to, Use use) const {
        if (from < pieceStart_) {
            const auto stop = std::min(to, pieceStart_);
            use(carry_.substr(from - start_, stop - from));
            from = stop;
        }
        if (from < to) use(piece_.substr(from - pieceStart_, to - from));
    }

    void Copy(std::uint64_t from, std::uint64_t to, char* out) const {
        ForEachPart(from, to, [&](std::string_view part) { out = std::copy(part.begin(), part.end(), out); });
    }

    std::optional<MpegFrameHeader> HeaderAt(std::uint64_t at) const {
        if (!Has(at, 4)) return std::nullopt;
        if (at >= pieceStart_) return MpegFrameHeader::Parse(reinterpret_cast<const unsigned char*>(piece_.data() + (at - pieceStart_)));
        unsigned char bytes[4];
        Copy(at, at + 4, reinterpret_cast<char*>(bytes));
        return MpegFrameHeader::Parse(bytes);
    }

    // The first 0xFF at or after from, in the carried bytes or the piece; End() when there is none.
    std::uint64_t NextFF(std::uint64_t from) const {
        const auto find = [](std::string_view part, std::uint64_t partStart, std::uint64_t at) -> std::optional<std::uint64_t> {
            if (at >= partStart + part.size()) return std::nullopt;
            const char* base = part.data();
            const auto* hit = static_cast<const char*>(std::memchr(base + (at - partStart), 0xFF, part.size() - (at - partStart)));
            if (hit == nullptr) return std::nullopt;
            return partStart + static_cast<std::uint64_t>(hit - base);
        };
        if (from < pieceStart_) {
            if (auto hit = find(carry_, start_, from)) return *hit;
            from = pieceStart_;
        }
        return find(piece_, pieceStart_, from).value_or(End());
    }

private:
    std::string_view carry_;
    std::uint64_t start_;
    std::string_view piece_;
    std::uint64_t pieceStart_;
};

namespace {

// The bytes an ID3v2 tag at bytes[0..9] spans: header, body, and the footer when its flag is set.
std::optional<std::uint64_t> Id3v2Span(const unsigned char* bytes) {
    if (std::memcmp(bytes, "ID3", 3) != 0 || bytes[3] == 0xFF || bytes[4] == 0xFF) return std::nullopt;
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (bytes[i] & 0x80) return std::nullopt;
        size = (size << 7) | bytes[i];
    }
    return 10 + size + ((bytes[5] & 0x10) ? 10 : 0);
}

}  // namespace

void FrameWalker::BeginSource(FrameSink& sink) {
    EndSource(sink);
    mode_ = Mode::SourceStart;
    position_ = fed_;
    firstOfSource_ = true;
}

void FrameWalker::Feed(std::string_view bytes, FrameSink& sink) {
    const std::uint64_t carriedFrom = passed_;
    const std::uint64_t pieceStart = fed_;
    Run(Window(carry_, passed_, bytes), false, sink);
    fed_ += bytes.size();
    // Keep what was not passed on: the end of the piece, or the end of the carried bytes and the piece.
    if (passed_ >= pieceStart) {
        carry_.assign(bytes.substr(passed_ - pieceStart));
    } else {
        carry_.erase(0, passed_ - carriedFrom);
        carry_.append(bytes);
    }
}

void FrameWalker::EndSource(FrameSink& sink) {
    Run(Window(carry_, passed_, {}), true, sink);
    carry_.clear();
}

void FrameWalker::Run(const Window& window, bool sourceEnded, FrameSink& sink) {
    while (Step(window, sourceEnded, sink)) {
    }
}

// One move of the walk; false when it needs bytes not fed yet. No round of moves comes back to a mode
// with position_ where it was, so the walk ends.
bool FrameWalker::Step(const Window& window, bool sourceEnded, FrameSink& sink) {
    switch (mode_) {
        case Mode::SourceStart: {
            if (!window.Has(position_, 10)) {
                if (!sourceEnded) return false;
                mode_ = Mode::Search;
                return true;
            }
            unsigned char bytes[10];
            window.Copy(position_, position_ + 10, reinterpret_cast<char*>(bytes));
            const auto span = Id3v2Span(bytes);
            mode_ = span ? Mode::InTag : Mode::Search;
            if (span) end_ = position_ + *span;
            return true;
        }
        case Mode::InTag:
            position_ = std::min(end_, window.End());
            Pass(window, position_, sink);
            if (position_ < end_ && !sourceEnded) return false;
            mode_ = Mode::Search;
            return true;
        case Mode::Search:
            return Search(window, sourceEnded, sink);
        case Mode::Candidate:
            if (window.Has(end_, 4)) {
                const auto next = window.HeaderAt(end_);
                if (next && next->SameStream(header_)) {
                    CountCandidate(window, sink);
                    position_ = end_;
                    header_ = *next;
                    end_ = position_ + static_cast<std::uint64_t>(next->FrameLength());
                    mode_ = Mode::Following;
                    return true;
                }
            } else if (!sourceEnded) {
                return false;
            } else if (window.End() == end_) {
                CountCandidate(window, sink);
                position_ = end_;
                mode_ = Mode::Search;
                return true;
            }
            ++position_;
            mode_ = Mode::Search;
            return true;
        case Mode::Following:
            if (window.End() < end_) {
                Pass(window, window.End(), sink);
                if (!sourceEnded) return false;
                position_ = window.End();
                mode_ = Mode::Search;
                return true;
            }
            // Its bytes go on with the next run of bytes passed, in one piece with those of the frames around it.
            sink.OnFrame(WalkedFrame{position_, header_, {}, false});
            position_ = end_;
            mode_ = Mode::NextHeader;
            return true;
        case Mode::NextHeader: {
            if (!window.Has(position_, 4)) {
                Pass(window, position_, sink);
                if (!sourceEnded) return false;
                mode_ = Mode::Search;
                return true;
            }
            const auto next = window.HeaderAt(position_);
            if (next && next->SameStream(header_)) {
                header_ = *next;
                end_ = position_ + static_cast<std::uint64_t>(next->FrameLength());
                mode_ = Mode::Following;
            } else {
                mode_ = Mode::Search;
            }
            return true;
        }
    }
    return false;
}

// Scans from position_ for a frame header; what it passes over goes to the sink.
bool FrameWalker::Search(const Window& window, bool sourceEnded, FrameSink& sink) {
    for (std::uint64_t at = window.NextFF(position_); window.Has(at, 4); at = window.NextFF(at + 1)) {
        if (const auto header = window.HeaderAt(at)) {
            Pass(window, at, sink);
            position_ = at;
            header_ = *header;
            end_ = at + static_cast<std::uint64_t>(header->FrameLength());
            mode_ = Mode::Candidate;
            return true;
        }
    }
    // A header may still start in the last three bytes.
    const std::uint64_t end = window.End();
    position_ = sourceEnded ? end : std::max(position_, end < 3 ? 0 : end - 3);
    Pass(window, position_, sink);
    return false;
}

void FrameWalker::CountCandidate(const Window& window, FrameSink& sink) {
    Pass(window, end_, sink);
    frameBytes_.resize(end_ - position_);
    window.Copy(position_, end_, frameBytes_.data());
    sink.OnFrame(WalkedFrame{position_, header_, frameBytes_, firstOfSource_});
    firstOfSource_ = false;
}

void FrameWalker::Pass(const Window& window, std::uint64_t to, FrameSink& sink) {
    if (to <= passed_) return;
    window.ForEachPart(passed_, to, [&](std::string_view part) { sink.OnBytes(part); });
    passed_ = to;
}
