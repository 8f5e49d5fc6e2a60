// Case-insensitive ordering by code point.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/text_order.h"

namespace {

TEST(CompareIgnoringCase, Table) {
    struct Row {
        const char* a;
        const char* b;
        int sign;
    };
    const Row rows[] = {
        {"Abbey Road", "abbey road", 0},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 0},  // Été, éTÉ
        {"\xD0\x90", "\xD0\xB0", 0},                    // Cyrillic А, а
        {"10", "9", -1},                                // digits as characters
        {"a", "B", -1},
        {"b", "A", 1},
        {"ab", "a", 1},
        {"", "", 0},
        {"", "a", -1},
        {"Z", "\xC3\x89", -1},  // by code point: Z before É
        {"!", "0", -1},
        {"\xFF", "\xEF\xBF\xBD", 0},  // an invalid byte compares as U+FFFD
        {"\xC3", "a", 1},             // a cut-off sequence too
        {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD", 0},  // and an overlong one, byte by byte
    };
    for (const Row& row : rows) {
        const int result = CompareIgnoringCase(row.a, row.b);
        EXPECT_EQ((result > 0) - (result < 0), row.sign) << row.a << " / " << row.b;
        const int reverse = CompareIgnoringCase(row.b, row.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -row.sign) << row.b << " / " << row.a;
    }
}

}  // namespace
