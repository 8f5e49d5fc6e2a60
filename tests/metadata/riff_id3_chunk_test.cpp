// ID3v2 tags inside WAV and AIFF chunks: byte-built files and files tagged by mutagen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "metadata/audio_metadata.h"
#include "tests/metadata/read_helpers.h"
#include "tests/support/test_support.h"

namespace {

using test::Aiff;
using test::AiffChunk;
using test::Wav;
using test::WavChunk;

// An ID3v2.3 tag with one TIT2 frame (ISO-8859-1 text).
std::string Id3v23Title(const std::string& title) { return test::Tag(3, 0, test::Frame23("TIT2", '\0' + title)); }

// The folder lasts only for this call; the returned tag already holds everything that was read.
AudioMetaData Read(const std::string& name, const std::string& bytes) {
    test::TempDir dir;
    return test::ReadBytes(dir, name, bytes);
}

TEST(RIFFID3Chunk, ReadsTheTagOfEitherChunkName) {
    // 33 bytes of data, an odd length, come before the ID3 chunk.
    const std::string fmt = WavChunk("fmt ", std::string(16, '\x01'));
    const std::string data = WavChunk("data", std::string(33, '\0'));
    // Both spellings of the chunk name are tried, in WAV and in AIFF.
    for (const char* id : {"id3 ", "ID3 "}) {
        SCOPED_TRACE(id);
        // The LIST chunk after the tag holds only "INFO" and no items.
        const AudioMetaData wav = Read("w.wav", Wav(fmt + data + WavChunk(id, Id3v23Title("Tagged")) + WavChunk("LIST", "INFO")));
        // Kind 5 is WAV and kind 4 is AIFF, as the kind texts in the tag model tests show.
        EXPECT_EQ(wav.MetaDataKind(), 5);
        EXPECT_EQ(wav.Title.ToUTF8(), "Tagged");
        // The version fields come from the embedded ID3v2.3 tag: major 2, minor 3.
        EXPECT_EQ(wav.TAGMajorVersion, 2);
        EXPECT_EQ(wav.TAGMinorVersion, 3);
        // Frames of the embedded tag are stored in AllTags under their four-letter IDs.
        EXPECT_TRUE(wav.AllTags->HasKey(Text("TIT2")));

        const AudioMetaData aiff = Read("a.aiff", Aiff(AiffChunk(id, Id3v23Title("Tagged")) + AiffChunk("AUTH", "After")));
        EXPECT_EQ(aiff.MetaDataKind(), 4);
        EXPECT_EQ(aiff.Title.ToUTF8(), "Tagged");
        EXPECT_EQ(aiff.TAGMinorVersion, 3);
        // The walk goes on after the tag, from the chunk's declared end.
        EXPECT_EQ(aiff.Artist.Bytes(), "After");
    }
}

// ffmpeg makes the audio, mutagen adds the ID3 chunk ("id3 " in WAV, "ID3 " in AIFF); the
// WAV's chunk is then renamed "ID3 " to show both spellings are read.
TEST(RIFFID3Chunk, ReadsWhatMutagenWrote) {
    // When renameTo is true, the chunk name mutagen wrote is overwritten with "ID3 " before the
    // read.
    struct Case {
        const char* file;
        const char* codec;
        const char* mutagenClass;
        const char* chunkId;
        bool renameTo;
    };
    for (const Case& c : {Case{"t.wav", "pcm_s16le", "mutagen.wave.WAVE", "id3 ", false},
                          Case{"u.wav", "pcm_s16le", "mutagen.wave.WAVE", "id3 ", true},
                          Case{"t.aiff", "pcm_s16be", "mutagen.aiff.AIFF", "ID3 ", false}}) {
        SCOPED_TRACE(c.file);
        test::TempDir dir;
        const auto path = dir / c.file;
        // ffmpeg writes 0.2 s of sine tone, as little-endian PCM for WAV and big-endian PCM for
        // AIFF.
        ASSERT_EQ(test::Run(std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=0.2 -c:a ") +
                            c.codec + " " + test::ShellQuote(path.string())), 0);
        // The script writes frames in text encodings 0, 1 and 3, saves them as ID3v2.3, then
        // reopens the file and prints JSON, so the expected strings are what mutagen itself reads
        // back.
        const std::string script = std::string("import sys, json, mutagen.wave, mutagen.aiff\n") +
                                   "from mutagen.id3 import TIT2, TPE1, TALB, TRCK, COMM, TCON\n"
                                   "f = " + c.mutagenClass + "(sys.argv[1])\n"
                                   "f.add_tags()\n"
                                   "f.tags.add(TIT2(encoding=3, text='T\\u00eftle'))\n"
                                   "f.tags.add(TPE1(encoding=1, text='Artist'))\n"
                                   "f.tags.add(TALB(encoding=0, text='Album'))\n"
                                   "f.tags.add(TRCK(encoding=0, text='5/11'))\n"
                                   "f.tags.add(TCON(encoding=0, text='Jazz'))\n"
                                   "f.tags.add(COMM(encoding=3, lang='eng', desc='', text='Remark'))\n"
                                   "f.save(v2_version=3)\n"
                                   "g = " + c.mutagenClass + "(sys.argv[1]).tags\n"
                                   "print(json.dumps({'title': str(g['TIT2']), 'artist': str(g['TPE1']), 'album': str(g['TALB']),"
                                   " 'comment': g.getall('COMM')[0].text[0]}))\n";
        // parse throws if the script printed anything other than JSON, which fails the case.
        const nlohmann::json expected = nlohmann::json::parse(test::Output(
            std::string(test::kPython) + " -c " + test::ShellQuote(script) + " " + test::ShellQuote(path.string())));
        std::string bytes = test::ReadFileBytes(path);
        // The search starts at 12, past the 4-byte id, the 4-byte size and the 4-byte form type.
        const std::size_t at = bytes.find(c.chunkId, 12);
        ASSERT_NE(at, std::string::npos);
        if (c.renameTo) {
            // Only the four name bytes change, so the chunk sizes and all offsets stay valid.
            bytes.replace(at, 4, "ID3 ");
            test::WriteFileBytes(path, bytes);
        }

        const AudioMetaData tag = test::ReadPath(path);
        EXPECT_EQ(tag.Title.ToUTF8(), expected["title"].get<std::string>());
        EXPECT_EQ(tag.Artist.ToUTF8(), expected["artist"].get<std::string>());
        EXPECT_EQ(tag.Album.ToUTF8(), expected["album"].get<std::string>());
        // TRCK "5/11" is split into track number 5 and track count 11.
        EXPECT_EQ(tag.TrackNumber, 5);
        EXPECT_EQ(tag.TrackCount, 11);
        // Genre is compared with a literal because the script does not print it.
        EXPECT_EQ(tag.Genre.ToUTF8(), "Jazz");
        ASSERT_EQ(tag.Comments.size(), 1u);
        EXPECT_EQ(tag.Comments[0]->value.ToUTF8(), expected["comment"].get<std::string>());
        // The COMM frame's language "eng" ends up in Language.
        EXPECT_EQ(tag.Comments[0]->Language.ToUTF8(), "eng");
        EXPECT_EQ(tag.TAGMajorVersion, 2);
        EXPECT_EQ(tag.TAGMinorVersion, 3);
    }
}

}  // namespace
