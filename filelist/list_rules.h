// The file list's rules that read only the Bit Rate column: the pre-stitch check, what an
// inspection finds and removes, and the inspection sheet's texts and rate order. No Qt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ListRules {

// "xxx" in any letter case: a file that was not measured.
bool IsUnknown(std::string_view bitRate);

// The Bit Rate column as the pre-stitch check reads it, row by row while the list may change.
class BitRateColumn {
public:
    virtual ~BitRateColumn() = default;
    virtual int RowCount() const = 0;
    virtual std::string BitRate(int row) const = 0;
};

// 0 every row measured with one bit rate (also no row), 1 bit rates differ, 2 a row not measured
// (2 wins over 1). Rates compare as text ignoring case. Each scan reads the row count before every
// row and yields after every row, so a list that changes meanwhile is read within its bounds.
int PreStitchCheck(const BitRateColumn& column);

struct Inspection {
    int unknownCount = 0;
    // The distinct rates of the measured rows, in the order first met.
    std::vector<std::string> rates;
    // Nothing to ask: no unmeasured file and exactly one rate.
    bool Clean() const { return unknownCount == 0 && rates.size() == 1; }
};
Inspection Inspect(const std::vector<std::string>& bitRates);

// The rows that go after the sheet's OK: the unmeasured ones when removeUnknown, and the measured
// ones whose rate is not keepRate when keepRate is not empty.
std::vector<bool> RowsToRemove(const std::vector<std::string>& bitRates, bool removeUnknown,
                               std::string_view keepRate);

// The rate popup's rows: each rate padded with "0" to three characters, the texts sorted, then
// every leading "0" removed again (so "1408" sorts between "128" and "160", and "0" turns empty).
std::vector<std::string> RatePopupRows(const std::vector<std::string>& rates);

// "3 unknown files were found.  Remove them?"; the singular for one.
std::string UnknownFilesText(int unknownCount);

}  // namespace ListRules
