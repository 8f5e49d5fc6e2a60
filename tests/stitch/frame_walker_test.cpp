// The frame walk over byte-built streams fed in pieces of every size: which frames count, junk,
// truncation and tags in between, and every byte passed on once, in order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "stitch/frame_walker.h"
#include "tests/stitch/join_as_engine.h"
#include "tests/support/byte_builders.h"

namespace {

// Records what the walker reports and checks two ordering rules as it goes: reported frames never
// overlap, and each frame is reported before any byte past its end has been passed on.
class Recorder : public FrameSink {
public:
    void OnBytes(std::string_view bytes) override {
        // An empty piece of bytes counts as a failure, so the walker must pass only non-empty
        // pieces.
        EXPECT_FALSE(bytes.empty());
        passed += bytes;
    }
    void OnFrame(const WalkedFrame& frame) override {
        // frameEnd still holds the previous frame's end, so a frame starting inside the last one
        // fails here.
        EXPECT_GE(frame.start, frameEnd);
        frameEnd = frame.start + static_cast<std::uint64_t>(frame.header.FrameLength());
        // passed may reach into the frame or stop before it, but not past its end.
        EXPECT_LE(passed.size(), frameEnd) << "told before any byte after it is passed on";
        starts.push_back(frame.start);
        if (frame.firstOfSource) firsts.push_back(frame.start);
        // Only frames reported with their bytes are kept, so that CheckFrameBytes can compare them
        // with the fed stream.
        if (!frame.bytes.empty()) frames.emplace_back(frame.start, frame.bytes);
    }
    // The frames that came with their bytes are what was fed there.
    void CheckFrameBytes(const std::string& fed) const {
        // start is an offset into the concatenation of all sources, so fed must be that whole
        // concatenation.
        for (const auto& [start, bytes] : frames) EXPECT_EQ(bytes, fed.substr(start, bytes.size()));
    }
    std::string passed;
    std::vector<std::uint64_t> starts;
    std::vector<std::uint64_t> firsts;
    std::vector<std::pair<std::uint64_t, std::string>> frames;
    // The end of the last reported frame; AnyBytes checks that it stays within the data.
    std::uint64_t frameEnd = 0;
};

// Feeds each source in pieces cut at random places.
Recorder Walk(const std::vector<std::string>& sources, unsigned seed) {
    std::mt19937 random(seed);
    Recorder recorder;
    FrameWalker walker;
    for (const auto& source : sources) {
        // Each source gets its own BeginSource, but EndSource is called once, after the last
        // source, with no call between sources.
        walker.BeginSource(recorder);
        for (std::string_view piece : test::RandomPieces(source, random)) walker.Feed(piece, recorder);
    }
    walker.EndSource(recorder);
    return recorder;
}

// The frame length this header implies; each frame built from it starts with these bytes.
const std::string kHeader = test::MpegHeader(3, 1, 9, 0);  // 417 bytes
std::string Frame() { return test::MpegFrame(kHeader, 417, "", '\x55'); }
std::string Frames(int count) { return test::MpegFrames(count); }
// Starts of count frames from at, in the padding pattern of test::MpegFrames.
std::vector<std::uint64_t> Starts(std::uint64_t at, int count) {
    std::vector<std::uint64_t> starts;
    for (int i = 0; i < count; ++i) {
        starts.push_back(at);
        // Every third frame of test::MpegFrames is one byte longer, so Starts(0, 4) gives 0, 417,
        // 834, 1251, and three frames span 1252 bytes.
        at += i % 3 == 2 ? 418 : 417;
    }
    return starts;
}
std::vector<std::uint64_t> Join(std::vector<std::uint64_t> a, const std::vector<std::uint64_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An ID3v2.3 tag whose contents include the first 40 bytes of a frame, so a frame header sits
// inside it that must not be counted.
const std::string kTag = test::Tag(3, 0, test::Frame23("TIT2", std::string("\0Title", 6)) + Frame().substr(0, 40));
const std::string kTagWithFooter = test::Tag(4, 0x10, Frame().substr(0, 30)) + "3DI" + std::string(7, '\0');
const std::string kJunk = "junk\xFF\xFB\x90";  // ends in what could be the start of a header

}  // namespace

TEST(FrameWalker, WhichFramesCount) {
    struct Case {
        const char* name;
        std::vector<std::string> sources;
        std::vector<std::uint64_t> starts;
    };
    const std::size_t tag = kTag.size();
    const std::size_t footerTag = kTagWithFooter.size();
    // Offsets are traced through the lengths: two frames are 834 bytes, four are 1669, and 834 +
    // 384 = 1218 in the sample-rate case. A lone frame counts only when the source ends right
    // after it, and a stray byte after it leaves nothing counted.
    const Case cases[] = {
        {"frames", {Frames(5)}, Starts(0, 5)},
        {"a lone frame, confirmed by the source's end", {Frame()}, {0}},
        {"a lone frame and a stray byte", {Frame() + "a"}, {}},
        {"ID3v2 tag with a frame header inside", {kTag + Frames(3)}, Starts(tag, 3)},
        {"ID3v2 tag with footer", {kTagWithFooter + Frames(3)}, Starts(footerTag, 3)},
        {"junk before, between and after", {"xyz" + Frames(2) + kJunk + Frames(3) + kJunk},
         Join(Starts(3, 2), Starts(3 + 834 + kJunk.size(), 3))},
        {"two sources", {Frames(4), kTag + Frames(2)}, Join(Starts(0, 4), Starts(1669 + tag, 2))},
        {"a frame cut by its source's end", {Frames(3) + Frame().substr(0, 200), Frames(2)},
         Join(Starts(0, 3), Starts(1252 + 200, 2))},
        {"a source of junk", {Frames(2), "RIFF\xFF\xFB....WAVE" + std::string(5000, '\xFF'), Frames(2)},
         Join(Starts(0, 2), Starts(834 + 14 + 5000, 2))},
        {"empty sources", {"", Frames(2), "", ""}, Starts(0, 2)},
        {"a header whose frame is not followed by another", {kHeader + std::string(500, 'a') + Frames(2)},
         Starts(504, 2)},
        {"the sample rate changes", {Frames(2) + test::MpegFrame(test::MpegHeader(3, 1, 9, 1), 384) +
                                     test::MpegFrame(test::MpegHeader(3, 1, 9, 1), 384)},
         {0, 417, 834, 1218}},
        {"a header of another stream where a frame ends", {Frames(2) + test::MpegHeader(2, 1, 8, 0) + Frames(2)},
         Join(Starts(0, 2), Starts(838, 2))},
    };
    for (const auto& c : cases) {
        // Each seed cuts the same bytes into different pieces, so the result must not depend on
        // where the pieces end.
        for (unsigned seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const Recorder recorder = Walk(c.sources, seed);
            EXPECT_EQ(recorder.starts, c.starts);
            std::string all;
            for (const auto& s : c.sources) all += s;
            // Every byte is passed on exactly once and in order, whether or not it lies in a
            // counted frame.
            EXPECT_EQ(recorder.passed, all);
            recorder.CheckFrameBytes(all);
        }
    }
}

TEST(FrameWalker, FirstFrameOfEachSourceComesWithItsBytes) {
    const Recorder recorder = Walk({kTag + Frames(3), "zz" + Frames(2), Frames(2)}, 9);
    // The second source starts after the tag and three frames (1252 bytes); its first frame
    // follows "zz", and the third source starts 834 bytes after that.
    const std::uint64_t second = kTag.size() + 1252;
    EXPECT_EQ(recorder.firsts, (std::vector<std::uint64_t>{kTag.size(), second + 2, second + 2 + 834}));
}

// Whatever the bytes, the walk ends, passes each byte once and counts only frames inside the data.
TEST(FrameWalker, AnyBytes) {
    std::mt19937 random(11);
    const std::string patterns[] = {std::string(4000, '\xFF'), std::string(4000, '\0'), "\xFF\xFB\x90\x64"};
    for (int round = 0; round < 40; ++round) {
        // Sources mix whole frames, long runs of 0xFF or 0x00, a repeated header, a cut frame and
        // random bytes, in random order.
        std::vector<std::string> sources(1 + random() % 4);
        for (auto& source : sources) {
            for (int part = random() % 6; part > 0; --part) {
                switch (random() % 4) {
                    case 0: source += Frames(static_cast<int>(random() % 4)); break;
                    case 1: source += patterns[random() % 3]; break;
                    case 2: source += Frame().substr(0, random() % 417); break;
                    default:
                        for (int i = static_cast<int>(random() % 2000); i > 0; --i) source += static_cast<char>(random());
                }
            }
        }
        const Recorder recorder = Walk(sources, static_cast<unsigned>(round));
        std::string all;
        for (const auto& s : sources) all += s;
        ASSERT_EQ(recorder.passed, all);
        recorder.CheckFrameBytes(all);
        // No reported frame may reach past the end of the data fed.
        ASSERT_LE(recorder.frameEnd, all.size());
    }
}

TEST(FrameWalker, RepeatedHeaderPatternCountsNothing) {
    std::string adversarial;
    // A million bytes in which every fourth byte begins a header; the walk must count no frame and
    // still pass every byte.
    for (int i = 0; i < 250'000; ++i) adversarial += "\xFF\xFB\x90\x64";  // a header every 4 bytes, none chained
    const Recorder recorder = Walk({adversarial}, 1);
    EXPECT_TRUE(recorder.starts.empty());
    EXPECT_EQ(recorder.passed.size(), adversarial.size());
}
