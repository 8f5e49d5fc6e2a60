// Texts of the About box.
#include "shell/about_texts.h"

// Each number goes through std::to_string, so negatives keep their minus sign: 1, 2, 3, 4 give
// "Version 1.2.3 (4)".
std::string AboutVersionText(std::int32_t major, std::int32_t minor, std::int32_t bug, std::int32_t nonRelease) {
    return "Version " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(bug) + " (" +
           std::to_string(nonRelease) + ")";
}

const char* CopyrightNotice() { return "Copyright \u00A9 2025\nQuorvex\nAll rights reserved."; }
