// Ordering texts as people read lists: letter case ignored, by Unicode code point.
#pragma once

#include <string_view>

// Compares two UTF-8 texts code point by code point after mapping each to lower case (all of
// Unicode, not only ASCII: "É" sorts with "é"); digits and punctuation compare as characters.
// Negative, zero or positive. Invalid bytes compare as U+FFFD.
int CompareIgnoringCase(std::string_view a, std::string_view b);
