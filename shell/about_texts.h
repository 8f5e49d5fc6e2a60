// The About box's version text and copyright notice.
#pragma once

#include <cstdint>
#include <string>

// "Version " + major.minor.bug + " (" + non-release number + ")", e.g. "Version 1.0.0 (0)".
std::string AboutVersionText(std::int32_t major, std::int32_t minor, std::int32_t bug, std::int32_t nonRelease);
// Three lines: the copyright years, the maker's company name, the reservation of rights.
const char* CopyrightNotice();
