// Text and number functions of the run time.
#include "runtime/text_functions.h"

#include <cmath>
#include <limits>

namespace {
// ASCII whitespace only; no byte of a multibyte UTF-8 character is ever blank.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
}  // namespace

// Strips blanks from both ends; an all-blank or empty text gives an empty string.
std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    // An empty find would match at every position, so the text is returned unchanged.
    if (find.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        // Each search resumes after the last replacement, so matches never overlap and inserted
        // text is not searched again: "aaa" with "aa" replaced by "b" gives "ba".
        const std::size_t hit = text.find(find, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
        pos = hit + find.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::size_t CountFields(std::string_view text, std::string_view separator) {
    // One more field than separator occurrences: "a,,b" has 3 and "a," has 2 (the last empty); an
    // empty text has none, and an empty separator means one field.
    if (text.empty()) return 0;
    if (separator.empty()) return 1;
    std::size_t count = 1;
    std::size_t pos = 0;
    while ((pos = text.find(separator, pos)) != std::string_view::npos) {
        ++count;
        pos += separator.size();
    }
    return count;
}

std::string NthField(std::string_view text, std::string_view separator, std::size_t index) {
    // index counts from 1; 0, an empty text or an index past the last field gives an empty string,
    // so NthField("a,b,c", ",", 2) is "b" and index 4 is "".
    if (index == 0 || text.empty()) return {};
    if (separator.empty()) return index == 1 ? std::string(text) : std::string();
    std::size_t start = 0;
    for (std::size_t field = 1;; ++field) {
        const std::size_t hit = text.find(separator, start);
        if (field == index) {
            // The last field, with no separator after it, runs to the end of the text.
            return std::string(text.substr(start, hit == std::string_view::npos ? std::string_view::npos : hit - start));
        }
        if (hit == std::string_view::npos) return {};
        start = hit + separator.size();
    }
}

// Parses a leading number and ignores what follows: "  -12.5kg" gives -12.5, and text without a
// digit gives 0.
double CDbl(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        digits = true;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value += (text[i] - '0') * scale;
            scale /= 10;
            digits = true;
            ++i;
        }
    }
    // Checked before the exponent, so ".e5" or "e5" gives 0 rather than a scaled value.
    if (!digits) return 0;
    // An 'e' needs at least one character after it; without exponent digits, as in "2e" or "2e+",
    // the mantissa stands alone.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (text[j] == '+' || text[j] == '-') {
            expNegative = text[j] == '-';
            ++j;
        }
        int exponent = 0;
        bool expDigits = false;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            // Accumulation stops once the exponent reaches 400, beyond any finite double's range,
            // so a long run of exponent digits cannot overflow the int.
            if (exponent < 400) exponent = exponent * 10 + (text[j] - '0');
            expDigits = true;
            ++j;
        }
        if (expDigits) value *= std::pow(10.0, expNegative ? -exponent : exponent);
    }
    return negative ? -value : value;
}

// NaN gives 0 and values beyond the int32 range, infinities included, saturate at its ends; others
// are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2.
std::int32_t ToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::string Str(std::int64_t value) { return std::to_string(value); }

std::string Format(std::int64_t value, std::string_view pattern) {
    // Only the number of '0' characters in pattern matters, as a minimum digit count; longer
    // numbers are not cut: Format(-5, "000") gives "-005", Format(1234, "00") gives "1234".
    std::size_t width = 0;
    for (char c : pattern) {
        if (c == '0') ++width;
    }
    const bool negative = value < 0;
    // Negating in unsigned arithmetic gives the magnitude even of the smallest int64, whose
    // positive value does not fit in int64.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string Hex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Uppercase digits without leading zeros or prefix, so 255 gives "FF"; zero needs this early
    // return because the loop would write nothing.
    if (value == 0) return "0";
    std::string out;
    while (value != 0) {
        out.insert(out.begin(), kDigits[value & 0xF]);
        value >>= 4;
    }
    return out;
}
