// The rules that read the Bit Rate column: the pre-stitch check, inspection counts, the rows an
// inspection removes, the rate popup's order and the unknown-files text.
#include "filelist/list_rules.h"

#include <gtest/gtest.h>

#include "runtime/yield_hook.h"

namespace {

using Rates = std::vector<std::string>;

// Stands in for the list's Bit Rate column so the rules run on a plain vector; `rates` is public
// so the yield hook below can shrink it while a rule is reading it.
class VectorColumn : public ListRules::BitRateColumn {
public:
    explicit VectorColumn(Rates rates) : rates(std::move(rates)) {}
    int RowCount() const override { return static_cast<int>(rates.size()); }
    // `at` throws std::out_of_range for a row past the vector's end, so a rule that kept reading
    // past the current row count would fail the test.
    std::string BitRate(int row) const override { return rates.at(static_cast<std::size_t>(row)); }
    Rates rates;
};

// The check gives 0 when there are fewer than two rows or all rates are equal, 1 when known rates
// differ, and 2 when any row is unknown, whatever the other rows hold.
struct CheckCase {
    Rates rates;
    int expected;
};

TEST(PreStitchCheck, ZeroOneOrTwo) {
    // "XXX" counts as unknown like "xxx", and "0" is an ordinary rate, not an unknown one.
    const CheckCase cases[] = {
        {{}, 0},
        {{"128"}, 0},
        {{"128", "128"}, 0},
        {{"128", "192"}, 1},
        {{"192", "128", "128"}, 1},
        {{"128", "xxx", "192"}, 2},
        {{"xxx", "128", "128"}, 2},
        {{"xxx", "xxx"}, 2},
        {{"128", "XXX"}, 2},
        // Compared as text: the same number written otherwise differs.
        {{"128", "0128"}, 1},
        {{"0", "0"}, 0},
    };
    for (const CheckCase& c : cases) {
        VectorColumn column(c.rates);
        // All cases share one loop, so the printed rates say which column failed.
        EXPECT_EQ(ListRules::PreStitchCheck(column), c.expected) << ::testing::PrintToString(c.rates);
    }
}

// Rows removed between two rows' reads: the check reads within the list's current bounds.
int yields = 0;
// Null outside the yield test, so the hook does nothing to any other column.
VectorColumn* shrinking = nullptr;
void ShrinkingYield() {
    // Only the first yield cuts the column to its first row; every later yield is just counted.
    if (++yields == 1 && shrinking != nullptr) shrinking->rates.resize(1);
}

TEST(PreStitchCheck, YieldsAfterEveryRowAndRereadsTheRowCount) {
    VectorColumn column({"128", "192", "xxx"});
    shrinking = &column;
    yields = 0;
    // SetYieldHook hands back the hook it replaces, which is put back right after the check so
    // later tests run without this one.
    const YieldHook previous = SetYieldHook(&ShrinkingYield);
    const int result = ListRules::PreStitchCheck(column);
    SetYieldHook(previous);
    shrinking = nullptr;
    // Worked: rows 128, 192, xxx; the first yield leaves only "128", so both scans read one row,
    // find no differing or unknown rate, and the result is 0.
    EXPECT_EQ(result, 0);
    // One row for the reference, one for each of the two scans.
    EXPECT_EQ(yields, 3);
}

// `distinct` holds the known rates in first-seen order; `clean` is true only for a non-empty list
// with no unknown row and a single rate.
struct InspectCase {
    Rates rates;
    int unknownCount;
    Rates distinct;
    bool clean;
};

TEST(Inspect, CountsUnknownRowsAndDistinctRates) {
    const InspectCase cases[] = {
        {{}, 0, {}, false},
        {{"128", "128", "128"}, 0, {"128"}, true},
        {{"128", "xxx", "192", "128"}, 1, {"128", "192"}, false},
        {{"xxx", "XXX"}, 2, {}, false},
        {{"xxx", "160"}, 1, {"160"}, false},
        {{"192", "0", "192", "64"}, 0, {"192", "0", "64"}, false},
    };
    for (const InspectCase& c : cases) {
        const ListRules::Inspection inspection = ListRules::Inspect(c.rates);
        EXPECT_EQ(inspection.unknownCount, c.unknownCount) << ::testing::PrintToString(c.rates);
        EXPECT_EQ(inspection.rates, c.distinct) << ::testing::PrintToString(c.rates);
        EXPECT_EQ(inspection.Clean(), c.clean) << ::testing::PrintToString(c.rates);
    }
}

// `removed[i]` is true where row i goes: an unknown row only when `removeUnknown` is set, a known
// row whenever `keepRate` is non-empty and differs from its rate.
struct RemoveCase {
    Rates rates;
    bool removeUnknown;
    std::string keepRate;
    std::vector<bool> removed;
};

TEST(RowsToRemove, UnknownOnRequestAndEveryOtherRate) {
    const RemoveCase cases[] = {
        {{"128", "xxx", "192", "128"}, false, "128", {false, false, true, false}},
        {{"128", "xxx", "192", "128"}, true, "128", {false, true, true, false}},
        // No rate chosen: every rate stays.
        {{"128", "xxx", "192"}, true, "", {false, true, false}},
        {{"128", "xxx", "192"}, false, "", {false, false, false}},
        {{"64", "1408", "XXX"}, true, "1408", {true, false, true}},
        {{}, true, "128", {}},
    };
    for (const RemoveCase& c : cases) {
        EXPECT_EQ(ListRules::RowsToRemove(c.rates, c.removeUnknown, c.keepRate), c.removed)
            << ::testing::PrintToString(c.rates) << " " << c.removeUnknown << " " << c.keepRate;
    }
}

// The order is text order after padding, so "1408" comes before "160"; unpadding strips leading
// zeros, which turns "0" into an empty row.
TEST(RatePopupRows, PaddedSortedThenUnpadded) {
    const std::pair<Rates, Rates> cases[] = {
        {{"128", "64", "8", "160", "1408"}, {"8", "64", "128", "1408", "160"}},
        {{"320", "32"}, {"32", "320"}},
        // Beyond the measurement table's reach: all its zeros go, an empty row.
        {{"0", "128"}, {"", "128"}},
        {{}, {}},
    };
    for (const auto& [rates, rows] : cases) EXPECT_EQ(ListRules::RatePopupRows(rates), rows);
}

// Only a count of exactly 1 takes the singular; zero reads as plural. The two spaces after the
// full stop are part of the text.
TEST(UnknownFilesText, SingularForOne) {
    EXPECT_EQ(ListRules::UnknownFilesText(0), "0 unknown files were found.  Remove them?");
    EXPECT_EQ(ListRules::UnknownFilesText(1), "1 unknown file was found.  Remove it?");
    EXPECT_EQ(ListRules::UnknownFilesText(3), "3 unknown files were found.  Remove them?");
}

}  // namespace
