// Case-insensitive order of UTF-8 texts.
#include "runtime/text_order.h"

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>

#include "runtime/text.h"

namespace {

// The C.UTF-8 locale's case mapping covers all of Unicode and does not depend on the user's locale.
locale_t CaseLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t Lower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    const locale_t locale = CaseLocale();
    if (locale == static_cast<locale_t>(nullptr)) return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

}  // namespace

int CompareIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool valid = true;
        const char32_t x = Lower(NextCodePoint(a, i, valid));
        const char32_t y = Lower(NextCodePoint(b, j, valid));
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}
