// winMain's operations on the whole list: removal, the name sort, inspection and the pre-stitch check.
#include <algorithm>

#include <QPointer>

#include "filelist/library_list_box.h"
#include "filelist/list_rules.h"
#include "filelist/win_inspection.h"
#include "filelist/win_main.h"
#include "framework/dialogs.h"
#include "runtime/runtime_exception.h"
#include "runtime/text_order.h"
#include "runtime/yield_hook.h"
#include "shell/debug_globals.h"
#include "shell/globals.h"

namespace {

// Passes the exception being handled, with the location text, to the debug report; it is called
// only inside catch blocks, where std::current_exception is not null.
void Report(const char* location) { DebugGlobals::ExceptionReport(std::current_exception(), location); }

// Copies column 2 of each row into a string, so index i holds row i's bit rate; the result is a
// snapshot and does not follow later changes to the list.
std::vector<std::string> BitRates(const LibraryListBox& list) {
    std::vector<std::string> rates;
    for (int row = 0; row < list.ListCount(); ++row) rates.push_back(list.Cell(row, 2).toStdString());
    return rates;
}

// The Bit Rate column read live, for the pre-stitch check that yields between rows.
class ListBitRates : public ListRules::BitRateColumn {
public:
    // Keeps only a reference, so the list must outlive this object; OKToStitch builds it as a
    // temporary for the length of one check.
    explicit ListBitRates(const LibraryListBox& list) : list_(list) {}
    int RowCount() const override { return list_.ListCount(); }
    std::string BitRate(int row) const override { return list_.Cell(row, 2).toStdString(); }

private:
    const LibraryListBox& list_;
};

}  // namespace

void winMain::HandleRemove(bool skipConfirm, bool fromToolbar) {
    try {
        // When oldRow is -1 or lower and the call comes neither with skipConfirm nor from the
        // toolbar, nothing is asked and nothing is removed.
        if (oldRow <= -1 && !skipConfirm && !fromToolbar) return;
        // Only an answer of 0 goes on to the removal; any other answer leaves the list as it is.
        if (!skipConfirm &&
            Globals::QuestionBox("Remove selected items", "Are you sure that you want to remove the selected items?",
                                 "Yes", "No", "") != 0)
            return;
        // From the last row up, so the rows still to visit keep their elements' indices.
        for (int row = lstMP3_->ListCount() - 1; row >= 0; --row) {
            if (lstMP3_->Selected(row)) {
                // List row r matches aFolderItems element r + 1 because element 0 is no row; with
                // 3 rows, rows 0 to 2 are elements 1 to 3, so UBound must be at least 3. A
                // mismatch throws to the catch below: erases already done stay, and no refill
                // runs.
                if (row + 1 > Globals::UBound()) throw OutOfBoundsException("winMain.HandleRemove");
                Globals::aFolderItems.erase(Globals::aFolderItems.begin() + row + 1);
            }
            YieldToOthers();
        }
        // One refill after all erases rebuilds the rows from the array, so selection and row
        // numbers match the elements again.
        StartRefill();
    } catch (...) {
        Report("winMain.Methods.HandleRemove");
    }
}

void winMain::HandleSortOrder(int order) {
    try {
        setCursor(Qt::WaitCursor);
        // Passing 1 or -1 sets the direction; any other value flips it, so with iOrder 1 a call
        // with 0 makes it -1 (descending).
        iOrder = order == 1 || order == -1 ? order : -iOrder;
        // With UBound 0 only element 0 exists, so there is nothing to sort and no refill. The sort
        // starts at element 1, so element 0 never moves.
        if (Globals::UBound() > 0) {
            // Stable: names that compare equal keep their order, in either direction.
            const bool ascending = iOrder > 0;
            std::stable_sort(Globals::aFolderItems.begin() + 1, Globals::aFolderItems.end(),
                             [ascending](const auto& a, const auto& b) {
                                 const int comparison = CompareIgnoringCase(a->Name(), b->Name());
                                 // Descending uses comparison > 0 instead of negating the
                                 // ascending test, so equal names still compare false and
                                 // stable_sort keeps their order.
                                 return ascending ? comparison < 0 : comparison > 0;
                             });
            StartRefill();
        }
        setCursor(Qt::ArrowCursor);
    } catch (...) {
        Report("winMain.Methods.HandleSortOrder");
    }
}

void winMain::Analyze() {
    try {
        // Inspect sees the bit rates as a snapshot taken now.
        const ListRules::Inspection inspection = ListRules::Inspect(BitRates(*lstMP3_));
        if (inspection.Clean()) {
            MsgBox("Inspection Complete\n\nEverything looks good.  There are no unknown files and they are all the same "
                   "bit rate.");
            return;
        }
        bool removeUnknown = false;
        QString keepRate;
        // The QPointer turns null if the sheet is destroyed while Display runs, so the check below
        // skips close and delete for a sheet that is gone.
        QPointer<winInspection> sheet = new winInspection;
        // Display fills removeUnknown and keepRate through references; a false result ends the
        // analysis with nothing removed.
        const bool ok = sheet->Display(this, inspection.unknownCount, inspection.rates, removeUnknown, keepRate);
        if (sheet != nullptr) {
            sheet->close();
            delete sheet;
        }
        if (!ok) return;
        // The rows as they are now: the sheet's event loop may have let the list change.
        const std::vector<bool> remove =
            ListRules::RowsToRemove(BitRates(*lstMP3_), removeUnknown, keepRate.toStdString());
        // Each row's selection is set from its flag, then HandleRemove with skipConfirm true
        // removes exactly the selected rows without asking and without the oldRow check.
        for (int row = 0; row < static_cast<int>(remove.size()); ++row)
            lstMP3_->SetSelected(row, remove[static_cast<std::size_t>(row)]);
        HandleRemove(true, false);
    } catch (...) {
        Report("winMain.Methods.Analyze");
    }
}

int winMain::OKToStitch() {
    try {
        // The column is read live through ListBitRates, so the check sees rows as they stand after
        // each yield. If anything throws, it is reported and the result is 0.
        return ListRules::PreStitchCheck(ListBitRates(*lstMP3_));
    } catch (...) {
        Report("winMain.Methods.OKToStitch");
    }
    return 0;
}
