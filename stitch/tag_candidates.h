// The values that the sources' tags offer for the joined file's tag, each once per field, and
// how a field's text becomes a number again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dictionary.h"

class AudioMetaData;

class TagCandidates {
public:
    // Takes one source's values: each text that is not blank, every number (0 included), and
    // the first comment when it is not blank. Only these fields ever reach the joined file.
    void Gather(const AudioMetaData& tags);

    // Keys are "key" + the value (a number in decimal). Keys ignore letter case: a value that
    // differs from an earlier one only in case adds nothing, so the first spelling stays.
    Dictionary Album;
    Dictionary Artist;
    Dictionary DiscCount;
    Dictionary DiscNumber;
    Dictionary Genre;
    Dictionary Title;
    Dictionary TrackCount;
    Dictionary TrackNumber;
    Dictionary Year;
    Dictionary Comment;

    // What each field of the sheet starts with: in list order, the first text that is not blank
    // and the first number that is not 0 (0 when none is). A source whose tag has no title
    // offers its file name's, so the title is the first file's.
    struct StartingValues {
        std::string Album, Artist, Genre, Title;
        std::int32_t DiscCount = 0, DiscNumber = 0, TrackCount = 0, TrackNumber = 0, Year = 0;
    };
    StartingValues Start;
};

// The rows a control offers for a dictionary: its values as texts (numbers in decimal), blank
// ones left out, untrimmed, sorted as texts ignoring letter case (so 10 before 9).
std::vector<std::string> CandidateRows(const Dictionary& candidates);

// A number field's text as a number: optional blanks, an optional sign and decimal digits; what
// follows is ignored ("3/12" gives 3, "2.9" gives 2), no digits give 0, and a value beyond the
// 32-bit range is clamped to it.
std::int32_t ReadNumberField(std::string_view text);
