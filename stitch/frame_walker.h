// A walk over MPEG audio fed in pieces of any size: from frame header to frame header, scanning
// past whatever is not a frame, in bounded memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stitch/mpeg_frame_header.h"

struct WalkedFrame {
    std::uint64_t start = 0;  // offset in the bytes fed
    MpegFrameHeader header;
    // The whole frame for the first frame after a source start or a lost sync; empty for the others.
    std::string_view bytes;
    bool firstOfSource = false;
};

// Told of every byte fed, once and in order, and of each whole frame in order. Bytes go in runs as
// long as the walk can make them, so a run often holds many frames: a frame is told once its last
// byte has been fed, before or after that byte is passed on, but before any byte after it.
class FrameSink {
public:
    // bytes are valid during the call only.
    virtual void OnBytes(std::string_view bytes) = 0;
    virtual void OnFrame(const WalkedFrame& frame) = 0;

protected:
    ~FrameSink() = default;
};

// What counts as a frame: a header found by scanning (at a source's start, after its ID3v2 tag, or
// after bytes that broke the chain) counts once a header of the same stream follows it, or the source
// ends with it; a header of the same stream where a counted frame ends counts once its last byte has
// come within the source. A frame that would reach past its source's end is not one.
class FrameWalker {
public:
    // Ends the current source; the bytes fed next start another. Its leading ID3v2 tag is stepped over.
    void BeginSource(FrameSink& sink);
    void Feed(std::string_view bytes, FrameSink& sink);
    // No more bytes of the current source.
    void EndSource(FrameSink& sink);

private:
    enum class Mode { SourceStart, InTag, Search, Candidate, Following, NextHeader };
    class Window;

    void Run(const Window& window, bool sourceEnded, FrameSink& sink);
    bool Step(const Window& window, bool sourceEnded, FrameSink& sink);
    bool Search(const Window& window, bool sourceEnded, FrameSink& sink);
    void CountCandidate(const Window& window, FrameSink& sink);
    void Pass(const Window& window, std::uint64_t to, FrameSink& sink);

    Mode mode_ = Mode::SourceStart;
    bool firstOfSource_ = true;
    std::uint64_t fed_ = 0;
    // Bytes before this have gone to the sink; carry_ holds the fed ones from here on (a few kB at most).
    std::uint64_t passed_ = 0;
    std::string carry_;
    // The frame being walked (Candidate, Following) or the next place to look (the other modes).
    std::uint64_t position_ = 0;
    std::uint64_t end_ = 0;  // of the frame, or of the tag
    MpegFrameHeader header_;
    std::string frameBytes_;
};
