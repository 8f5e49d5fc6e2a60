// Gathering the joined audio's frame count, byte count, frame positions and music CRC as it passes.
#include "stitch/joined_audio_header.h"

#include "stitch/crc16.h"

void JoinedAudioHeader::BeginSource() {
    if (idle_) return;
    walker_.BeginSource(*this);
    // A last source without the extension leaves the padding 0, so no audio is cut.
    endPadding_ = 0;
}

void JoinedAudioHeader::Observe(std::string_view bytes) {
    if (!idle_) walker_.Feed(bytes, *this);
}

std::optional<HeaderPatch> JoinedAudioHeader::Patch() const {
    if (idle_) return std::nullopt;
    JoinedAudioHeader ended = *this;
    ended.walker_.EndSource(ended);
    return ended.Rewrite();
}

void JoinedAudioHeader::OnBytes(std::string_view bytes) {
    if (xing_ || vbri_) {
        if (lastFrameEndAhead_ && lastFrameEnd_ - passed_ <= bytes.size()) {
            const std::size_t head = lastFrameEnd_ - passed_;
            crcToLastFrameEnd_ = crc_ = Crc16(bytes.substr(0, head), crc_);
            lastFrameEndAhead_ = false;
            crc_ = Crc16(bytes.substr(head), crc_);
        } else {
            crc_ = Crc16(bytes, crc_);
        }
    }
    passed_ += bytes.size();
}

void JoinedAudioHeader::OnFrame(const WalkedFrame& frame) {
    // The first frame of each source comes with its bytes; the output's first frame is one of them.
    std::optional<XingHeader> xing;
    if (frame.firstOfSource) {
        xing = XingHeader::Find(frame.bytes, frame.header);
        endPadding_ = xing ? xing->EndPadding().value_or(0) : 0;
    }
    if (!firstFrameSeen_) {
        firstFrameSeen_ = true;
        xing_ = xing;
        if (!xing_) vbri_ = VbriHeader::Find(frame.bytes);
        idle_ = !xing_ && !vbri_;
        headerFrame_ = frame.bytes;
        headerStart_ = frame.start;
    } else {
        positions_.Add(frame.start - headerStart_);
    }
    lastFrameEnd_ = frame.start + static_cast<std::uint64_t>(frame.header.FrameLength());
    lastFrameEndAhead_ = lastFrameEnd_ > passed_;
    if (!lastFrameEndAhead_) crcToLastFrameEnd_ = crc_;
}

std::optional<HeaderPatch> JoinedAudioHeader::Rewrite() const {
    if (!xing_ && !vbri_) return std::nullopt;
    JoinedAudio audio;
    audio.frames = positions_.Count();
    audio.bytes = lastFrameEnd_ - headerStart_;
    audio.musicCrc = crcToLastFrameEnd_;
    audio.endPadding = endPadding_;
    audio.positions = &positions_;
    return HeaderPatch{headerStart_, xing_ ? xing_->Rewrite(headerFrame_, audio) : vbri_->Rewrite(headerFrame_, audio)};
}
