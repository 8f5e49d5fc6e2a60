// Gathering tag candidates and ordering them for the tag sheet.
#include "stitch/tag_candidates.h"

#include <algorithm>
#include <limits>

#include "metadata/audio_metadata.h"
#include "runtime/text_functions.h"
#include "runtime/text_order.h"

namespace {

// Blankness is tested on the trimmed text, but the untrimmed text is what is stored and keyed as
// "key" + text. An existing key is never overwritten, so the first spelling seen stays. start is
// filled only while it is still empty, which gives the first non-blank text in list order.
void AddText(Dictionary& candidates, const Text& value, std::string* start = nullptr) {
    const std::string text = value.ToUTF8();
    if (Trim(text).empty()) return;
    const Variant key(Text("key" + text));
    if (!candidates.HasKey(key)) candidates.SetValue(key, Variant(Text(text)));
    if (start != nullptr && start->empty()) *start = text;
}

// Every number goes in, 0 included, but start only takes a value while it is still 0. For example,
// sources giving 0, 5 and 7 add keys "key0", "key5" and "key7" and leave start at 5.
void AddNumber(Dictionary& candidates, std::int32_t value, std::int32_t& start) {
    const Variant key(Text("key" + Format(value, "0")));
    if (!candidates.HasKey(key)) candidates.SetValue(key, Variant(std::int64_t{value}));
    if (start == 0) start = value;
}

}  // namespace

void TagCandidates::Gather(const AudioMetaData& tags) {
    AddText(Album, tags.Album, &Start.Album);
    AddText(Artist, tags.Artist, &Start.Artist);
    AddNumber(DiscCount, tags.DiskCount, Start.DiscCount);
    AddNumber(DiscNumber, tags.DiskNumber, Start.DiscNumber);
    AddText(Genre, tags.Genre, &Start.Genre);
    AddText(Title, tags.Title, &Start.Title);
    AddNumber(TrackCount, tags.TrackCount, Start.TrackCount);
    AddNumber(TrackNumber, tags.TrackNumber, Start.TrackNumber);
    AddNumber(Year, tags.Year, Start.Year);
    // Only the first comment counts, and only its text.
    if (!tags.Comments.empty() && tags.Comments.front() != nullptr) AddText(Comment, tags.Comments.front()->value);
}

std::vector<std::string> CandidateRows(const Dictionary& candidates) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < candidates.Count(); ++i) {
        const std::string text = candidates.Value(candidates.Key(i)).TextValue().ToUTF8();
        // Rows that are blank after trimming are skipped, while the kept rows stay untrimmed.
        if (!Trim(text).empty()) rows.push_back(text);
    }
    // The sort is stable, so rows equal ignoring case keep the dictionary's order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const std::string& a, const std::string& b) { return CompareIgnoringCase(a, b) < 0; });
    return rows;
}

std::int32_t ReadNumberField(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    // Capping the running value at 2^31 keeps the 64-bit total from overflowing. After negation,
    // -2^31 fits exactly, so "-2147483648" gives INT32_MIN, while "2147483648" clamps to
    // INT32_MAX.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), kLimit);
    if (negative) value = -value;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
