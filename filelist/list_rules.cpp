// ListRules.
#include "filelist/list_rules.h"

#include <algorithm>

#include "runtime/text.h"
#include "runtime/yield_hook.h"

namespace ListRules {

bool IsUnknown(std::string_view bitRate) { return EqualsIgnoringCase(bitRate, "xxx"); }

int PreStitchCheck(const BitRateColumn& column) {
    // Stays empty when there are no rows or every row is unknown.
    std::string reference;
    for (int row = 0; row < column.RowCount(); ++row) {
        const std::string rate = column.BitRate(row);
        YieldToOthers();
        if (!IsUnknown(rate)) {
            reference = rate;
            break;
        }
    }
    int result = 0;
    for (int row = 0; row < column.RowCount(); ++row) {
        // Unknown rows differ from any measured reference, so this scan alone would give 1 for
        // them. With no measured row at all, every row differs from the empty reference.
        const bool differs = !EqualsIgnoringCase(column.BitRate(row), reference);
        YieldToOthers();
        if (differs) {
            result = 1;
            break;
        }
    }
    // This scan runs even after a 1, so a list of "128", "xxx", "128" first gets 1 and then 2.
    for (int row = 0; row < column.RowCount(); ++row) {
        const bool unknown = IsUnknown(column.BitRate(row));
        YieldToOthers();
        if (unknown) {
            result = 2;
            break;
        }
    }
    return result;
}

Inspection Inspect(const std::vector<std::string>& bitRates) {
    Inspection inspection;
    for (const std::string& rate : bitRates) {
        if (IsUnknown(rate)) {
            ++inspection.unknownCount;
            continue;
        }
        // Duplicates are found ignoring case, so "VBR" after "vbr" adds nothing and the first
        // spelling stays.
        const bool known = std::any_of(inspection.rates.begin(), inspection.rates.end(),
                                       [&rate](const std::string& seen) { return EqualsIgnoringCase(seen, rate); });
        if (!known) inspection.rates.push_back(rate);
    }
    return inspection;
}

std::vector<bool> RowsToRemove(const std::vector<std::string>& bitRates, bool removeUnknown,
                               std::string_view keepRate) {
    std::vector<bool> remove;
    remove.reserve(bitRates.size());
    for (const std::string& rate : bitRates) {
        if (IsUnknown(rate)) remove.push_back(removeUnknown);
        else remove.push_back(!keepRate.empty() && !EqualsIgnoringCase(rate, keepRate));
    }
    return remove;
}

std::vector<std::string> RatePopupRows(const std::vector<std::string>& rates) {
    std::vector<std::string> rows;
    rows.reserve(rates.size());
    // Padding makes text order match number order for up to three digits: "96" becomes "096" and
    // sorts before "128".
    for (const std::string& rate : rates) rows.push_back(std::string(rate.size() < 3 ? 3 - rate.size() : 0, '0') + rate);
    std::sort(rows.begin(), rows.end());
    for (std::string& row : rows) {
        const std::size_t digits = row.find_first_not_of('0');
        // An all-zero row has no other digit, so it is erased whole.
        row.erase(0, digits == std::string::npos ? row.size() : digits);
    }
    return rows;
}

std::string UnknownFilesText(int unknownCount) {
    // Only exactly one takes the singular, so 0 reads "0 unknown files were found."
    if (unknownCount == 1) return "1 unknown file was found.  Remove it?";
    return std::to_string(unknownCount) + " unknown files were found.  Remove them?";
}

}  // namespace ListRules
