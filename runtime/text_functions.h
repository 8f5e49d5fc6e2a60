// The framework's text and number functions: trimming, replacing, fields, number parsing and formatting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Removes leading and trailing white space (blank, tab, CR, LF, VT, FF); never U+0000.
std::string Trim(std::string_view text);
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);
// Fields separated by separator, 1-based; CountFields of "" is 0, NthField out of range gives "".
std::size_t CountFields(std::string_view text, std::string_view separator);
std::string NthField(std::string_view text, std::string_view separator, std::size_t index);
// The number at the start of the text (leading blanks skipped), 0 when there is none.
double CDbl(std::string_view text);
// Double to Int32: truncated toward zero, clamped to the Int32 range (NaN gives 0).
std::int32_t ToInt32(double value);
// Decimal text of a number.
std::string Str(std::int64_t value);
// Number formatted with a pattern of '0' digits: "0" plain decimal, "0000" at least four digits.
std::string Format(std::int64_t value, std::string_view pattern);
// Upper-case hexadecimal digits without leading zeros (the two's complement of negatives).
std::string Hex(std::uint64_t value);
