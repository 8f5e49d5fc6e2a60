// The shared genre and picture-type tables and the genre lookups.
#include "metadata/audio_metadata.h"

#include "runtime/runtime_exception.h"

// Static, so they are shared by every AudioMetaData object; they stay null until
// CreateDictionaries runs, and the genre lookups throw while Genres is null.
std::shared_ptr<Dictionary> AudioMetaData::PictureTypes;
std::shared_ptr<Dictionary> AudioMetaData::Genres;

namespace {

// The ID3v1 genre list with its extensions 80 to 125, in number order.
constexpr const char* kGenreNames[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk",
    "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
    "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
    "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes",
    "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
    "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic",
    "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove",
    "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle",
    "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall",
};

// CreateDictionaries gives these names the keys 0 to 20 in this order, so key 3 is "Cover
// (front)".
constexpr const char* kPictureTypeNames[] = {
    "Other", "file icon", "Other file icon", "Cover (front)", "Cover (back)", "Leaflet page",
    "Media (e.g. lable side of CD)", "Lead artist/lead performer/soloist", "Artist/performer", "Conductor",
    "Band/Orchestra", "Composer", "Lyricist/text writer", "Recording Location", "During recording",
    "During performance", "Movie/video screen capture", "A bright coloured fish", "Illustration",
    "Band/artist logotype", "Publisher/Studio logotype",
};

}  // namespace

// Each table is built only while it is still null, so repeated calls keep the existing
// dictionaries and any entries added to them.
void AudioMetaData::CreateDictionaries() {
    if (!Genres) {
        Genres = std::make_shared<Dictionary>();
        int key = 0;
        // Keys are positions in kGenreNames: 0 is Blues, 17 is Rock and 125 is Dance Hall.
        for (const char* name : kGenreNames) Genres->SetValue(key++, Text(name));
    }
    if (!PictureTypes) {
        PictureTypes = std::make_shared<Dictionary>();
        int key = 0;
        for (const char* name : kPictureTypeNames) PictureTypes->SetValue(key++, Text(name));
    }
}

Text AudioMetaData::GenreFromID(std::int32_t id) const {
    if (!Genres) throw NilObjectException("AudioMetaData.Genres");
    // An id with no entry, such as 200 or -1, gives "Unknown".
    return Genres->Lookup(id, Text("Unknown")).TextValue();
}

// A linear scan in dictionary order; SameText decides what counts as a match, and the first match
// wins.
std::int32_t AudioMetaData::GenreID(const Text& name) const {
    if (!Genres) throw NilObjectException("AudioMetaData.Genres");
    const std::size_t n = Genres->Count();
    for (std::size_t i = 0; i < n; ++i) {
        const Variant& key = Genres->Key(i);
        if (SameText(Genres->Value(key).TextValue(), name)) return static_cast<std::int32_t>(key.IntegerValue());
    }
    // 255 marks a name that is not in the table. BuildFrameBlock then writes the name itself, and
    // ID3v1Record stores 255 as the genre byte.
    return 255;
}
