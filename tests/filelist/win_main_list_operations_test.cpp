// The list operations as the user reaches them: removal, the name sort, inspection and the
// pre-stitch check, each checked through the dialogs shown and the list's state.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "filelist/standard_buttons.h"
#include "filelist/self_resizing_push_button.h"
#include "filelist/win_inspection.h"
#include "framework/menu.h"
#include "tests/filelist/list_actions.h"
#include "tests/filelist/win_main_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Adds helpers for building a listed window, waiting for refills and reaching menu items. The
// constructor calls MeasureBySize before any test body runs.
struct ListOperations : test::WinMainFixture {
    ListOperations() { MeasureBySize(); }

    // A window listing the files, refilled.
    winMain& Window(const Names& names) {
        // Only the leading null slot is kept, so each window starts from an empty list before the
        // named files are appended after it.
        Globals::aFolderItems.assign(1, nullptr);
        for (const std::string& name : names) Add(File(name));
        winMain* window = winMain::Instance();
        // Refill waits for the rows to match the array, so callers get a window whose list already
        // shows the names.
        Refill(*window);
        return *window;
    }
    // The refill that an action started, waited for: whether there was one.
    bool Refilled(winMain& window) {
        // IsRunning is read before the wait. Once RefillEnded returns the thread has stopped, so
        // reading it afterwards would always report false.
        const bool started = window.ThreadRefillListbox()->IsRunning();
        // The expectation is kept inside the helper so that a refill that never ends fails the
        // test, yet the helper still returns whether one started.
        EXPECT_TRUE(RefillEnded(window));
        return started;
    }
    // Select All goes through the menu bar item, the same path a user takes.
    void SelectAll() { MenuBar1Item("EditSelectAll")->Invoke(); }
    MenuItem* MenuBar1Item(const char* name) { return winMain::Existing()->WindowMenuBar()->FindItem(name); }
};

// One removal scenario. act drives the window, left is the name list expected afterwards, and
// refilled says whether the action must start a refill.
struct RemovalCase {
    const char* name;
    std::function<void(winMain&)> act;
    const char* button;  // the question's answer; nullptr: no question
    Names left;
    bool refilled;
};

TEST_F(ListOperations, Removal) {
    const Names five = {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"};
    // Builds an action that sends a single key press to the list. Several cases below chain it
    // after a click with the comma operator.
    const auto key = [](Qt::Key k) { return [k](winMain& w) { QTest::keyClick(w.lstMP3(), k); }; };
    const RemovalCase cases[] = {
        {"No", [&](winMain& w) { test::ClickRow(*w.lstMP3(), 1), key(Qt::Key_Delete)(w); }, "cancel", five, false},
        {"Yes with no row selected",
         [&](winMain& w) {
             // The click gives the list a current row before the selection is emptied, so Delete
             // still reaches the list. The question appears, and Yes refills an unchanged list of
             // five.
             test::ClickRow(*w.lstMP3(), 1);
             w.lstMP3()->clearSelection();
             key(Qt::Key_Delete)(w);
         },
         "action", five, true},
        {"rows 1 and 3 of five from the toolbar",
         [](winMain& w) {
             // Rows 1 and 3 are b.mp3 and d.mp3, which leaves a, c and e.
             w.lstMP3()->SetSelected(1, true);
             w.lstMP3()->SetSelected(3, true);
             test::Press(w.Toolbar11()->tbRemove);
         },
         "action", {"a.mp3", "c.mp3", "e.mp3"}, true},
        {"Backspace after a click", [&](winMain& w) { test::ClickRow(*w.lstMP3(), 4), key(Qt::Key_Backspace)(w); },
         "action", {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}, true},
        {"Delete after Select All", [&](winMain& w) { SelectAll(), key(Qt::Key_Delete)(w); }, nullptr, five, false},
        {"Delete after a refill with no click", key(Qt::Key_Delete), nullptr, five, false},
        {"the toolbar's Remove after Select All", [&](winMain&) { SelectAll(), test::Press(winMain::Existing()->Toolbar11()->tbRemove); },
         "action", {}, true},
    };
    // Each case rebuilds the window from the same five files, so no case sees another's removals.
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        winMain& window = Window(five);
        // The record of dialogs is cleared so the count checked below covers this case only.
        answerer.seen.clear();
        answer = [&c](QDialog& dialog) { test::ClickButton(dialog, c.button); };
        c.act(window);
        // The refill is waited for before the list is read, so the rows reflect the finished
        // refill.
        EXPECT_EQ(Refilled(window), c.refilled);
        EXPECT_EQ(Listed(), c.left);
        // Both the folder array and the list's first column are checked, since the two must agree
        // after a removal.
        EXPECT_EQ(Column(*window.lstMP3(), 0), c.left);
        // The count is asserted rather than expected, so seen[0] is never read when no question
        // appeared.
        ASSERT_EQ(answerer.seen.size(), c.button != nullptr ? 1u : 0u);
        if (c.button == nullptr) continue;
        const test::SeenDialog& question = answerer.seen[0];
        EXPECT_EQ(question.text, "Remove selected items");
        EXPECT_EQ(question.informativeText, "Are you sure that you want to remove the selected items?");
        EXPECT_EQ(question.captions, (QStringList{"Yes", "No"}));
        // Only Yes and No are shown, with no alternate button.
        EXPECT_EQ(question.visibleButtons, (QStringList{"action", "cancel"}));
    }
}

// One sort scenario. presses run in order; iOrder is the direction expected afterwards, 1 for
// ascending and -1 for descending.
struct SortCase {
    const char* name;
    Names files;
    std::vector<std::function<void(winMain&)>> presses;
    Names sorted;
    int iOrder;
};

TEST_F(ListOperations, SortByName) {
    const auto sort = [](winMain& w) { test::Press(w.Toolbar11()->tbSort); };
    const auto reverse = [](winMain& w) { test::Press(w.Toolbar11()->tbReverseSort); };
    // Clicking heading 2, the Bit Rate column, still orders by name, as the expected lists show.
    const auto heading = [](winMain& w) { test::ClickHeading(*w.lstMP3(), 2); };
    // Ascending gives A, a, b and descending gives b, A, a. Descending is not the exact reverse,
    // so A.mp3 and a.mp3 compare equal and keep their original order.
    const Names bAa = {"b.mp3", "A.mp3", "a.mp3"};
    // Case folded: "É" sorts with "é", after "z".
    const Names accented = {"\xC3\x89" "clair.mp3", "zebra.mp3", "\xC3\xA9" "a.mp3"};
    // Sort sets the direction and does not toggle it, so two Sorts stay ascending. A heading click
    // flips iOrder: from the opening -1 the first click gives 1, and after Reverse Sort a click
    // gives 1 as well.
    const SortCase cases[] = {
        {"Sort", bAa, {sort}, {"A.mp3", "a.mp3", "b.mp3"}, 1},
        {"Reverse Sort", bAa, {reverse}, {"b.mp3", "A.mp3", "a.mp3"}, -1},
        {"Sort twice sorts ascending twice", bAa, {sort, sort}, {"A.mp3", "a.mp3", "b.mp3"}, 1},
        {"a heading click, first after opening", bAa, {heading}, {"A.mp3", "a.mp3", "b.mp3"}, 1},
        {"heading clicks alternate", bAa, {heading, heading}, {"b.mp3", "A.mp3", "a.mp3"}, -1},
        {"heading clicks alternate after Reverse Sort", bAa, {reverse, heading}, {"A.mp3", "a.mp3", "b.mp3"}, 1},
        {"accented, ascending", accented, {sort}, {"zebra.mp3", "\xC3\xA9" "a.mp3", "\xC3\x89" "clair.mp3"}, 1},
        {"accented, descending", accented, {reverse}, {"\xC3\x89" "clair.mp3", "\xC3\xA9" "a.mp3", "zebra.mp3"}, -1},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is released before each case, so every case starts with the opening iOrder
        // instead of one left by the previous case's heading clicks.
        winMain::Release();
        winMain& window = Window(c.files);
        for (const auto& press : c.presses) {
            test::Paint(window);
            press(window);
            // Every press must start a refill, even a second Sort on a list that is already
            // sorted.
            EXPECT_TRUE(Refilled(window));
        }
        EXPECT_EQ(Listed(), c.sorted);
        EXPECT_EQ(Column(*window.lstMP3(), 0), c.sorted);
        EXPECT_EQ(window.iOrder, c.iOrder);
        // The busy cursor must be back to the arrow once the refill has ended.
        EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(ListOperations, SortingAnEmptyListTurnsTheDirectionWithoutARefill) {
    winMain& window = Window({});
    // 7 is only a marker for checking whether the click resets oldRow.
    window.oldRow = 7;
    test::ClickHeading(*window.lstMP3(), 0);
    EXPECT_FALSE(Refilled(window));
    EXPECT_EQ(window.iOrder, 1);
    EXPECT_EQ(window.oldRow, 7);
    // A click on another column also flips the direction.
    test::ClickHeading(*window.lstMP3(), 1);
    EXPECT_EQ(window.iOrder, -1);

    // Add alone does not refill. The list shows the file only after the next heading click starts
    // a refill, which also resets oldRow to -1.
    Add(File("one.mp3"));
    test::ClickHeading(*window.lstMP3(), 0);
    EXPECT_TRUE(Refilled(window));
    EXPECT_EQ(Column(*window.lstMP3(), 0), Names{"one.mp3"});
    EXPECT_EQ(window.oldRow, -1);
}

// One inspection scenario. rates gives each file's bit rate, and answer, when set, acts on the
// inspection sheet.
struct InspectionCase {
    const char* name;
    std::vector<int> rates;  // 0: a file that cannot be measured
    int selectedBefore;      // -1: none
    std::function<void(winInspection&)> answer;  // nullptr: no sheet
    Names left;
    bool refilled;
};

TEST_F(ListOperations, Inspection) {
    // Index 0 of popRemove removes the unknown files and index 1 keeps them, as the expected lists
    // show. The rate is picked by its text, then OK is pressed.
    const auto choose = [](bool removeUnknown, const char* rate) {
        return [=](winInspection& sheet) {
            sheet.popRemove()->setCurrentIndex(removeUnknown ? 0 : 1);
            sheet.popBitRates()->setCurrentIndex(sheet.popBitRates()->findText(rate));
            sheet.StandardButtons1()->OkButton()->click();
        };
    };
    const Names mixed = {"r0.mp3", "r1.mp3", "r2.mp3", "r3.mp3"};
    // With rates 128, 0, 192, 128, keeping 128 drops only r2 (192). Removing unknowns also drops
    // r1. Pressing OK with no choices removes r1 and keeps both rates. A uniform list shows no
    // sheet and does not refill.
    const InspectionCase cases[] = {
        {"all 128", {128, 128, 128}, -1, nullptr, {"r0.mp3", "r1.mp3", "r2.mp3"}, false},
        {"keep the unknown file and 128", {128, 0, 192, 128}, 3, choose(false, "128"), {"r0.mp3", "r1.mp3", "r3.mp3"}, true},
        {"remove the unknown file, keep 128", {128, 0, 192, 128}, 3, choose(true, "128"), {"r0.mp3", "r3.mp3"}, true},
        {"no rate chosen keeps every rate", {128, 0, 192}, -1,
         [](winInspection& sheet) { sheet.StandardButtons1()->OkButton()->click(); }, {"r0.mp3", "r2.mp3"}, true},
        {"Cancel", {128, 0, 192, 128}, -1, [](winInspection& sheet) { sheet.StandardButtons1()->CancelButton()->click(); },
         mixed, false},
    };
    for (const InspectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::aFolderItems.assign(1, nullptr);
        for (std::size_t i = 0; i < c.rates.size(); ++i) {
            const std::string name = "r" + std::to_string(i) + ".mp3";
            // A rate of 0 makes a file that shows "xxx" after the refill.
            Add(c.rates[i] == 0 ? Unmeasurable(name) : Rated(name, c.rates[i]));
        }
        winMain& window = *winMain::Instance();
        Refill(window);
        // Selecting row 3 does not narrow the inspection: the outcomes match the cases that select
        // nothing.
        if (c.selectedBefore >= 0) window.lstMP3()->SetSelected(c.selectedBefore, true);
        int sheets = 0;
        answerer.seen.clear();
        // The sheet gets the case's answer and must belong to the main window. Any other dialog,
        // such as the completion message, is answered with its action button.
        answer = [&](QDialog& dialog) {
            if (auto* sheet = dynamic_cast<winInspection*>(&dialog)) {
                ++sheets;
                EXPECT_EQ(sheet->parentWidget(), &window);
                if (c.answer) c.answer(*sheet);
            } else {
                test::ClickButton(dialog, "action");
            }
        };
        test::Paint(window);
        test::Press(window.Toolbar11()->tbInspect);
        EXPECT_EQ(Refilled(window), c.refilled);
        EXPECT_EQ(sheets, c.answer != nullptr ? 1 : 0);
        EXPECT_EQ(Listed(), c.left);
        EXPECT_EQ(Column(*window.lstMP3(), 0), c.left);
        if (c.answer == nullptr) {
            // With no sheet, the completion message is the only dialog shown.
            ASSERT_EQ(answerer.seen.size(), 1u);
            EXPECT_EQ(answerer.seen[0].text, "Inspection Complete\n\nEverything looks good.  There are no unknown files "
                                             "and they are all the same bit rate.");
        }
    }
}

TEST_F(ListOperations, InspectingAnEmptyListShowsTheSheetAndOkRefills) {
    winMain& window = Window({});
    // 4 is a marker for checking that OK resets oldRow to -1.
    window.oldRow = 4;
    bool sawSheet = false;
    answer = [&](QDialog& dialog) {
        // A reference cast throws if some other dialog appears, so an unexpected dialog fails this
        // test loudly.
        auto& sheet = dynamic_cast<winInspection&>(dialog);
        sawSheet = true;
        EXPECT_FALSE(sheet.popRemove()->isEnabled());
        EXPECT_EQ(sheet.lblMultiple()->text(), "All bit rates are the same.");
        sheet.StandardButtons1()->OkButton()->click();
    };
    // Inspect is disabled below two rows; its handler is reached all the same.
    window.Toolbar11_Action(*window.Toolbar11()->tbInspect);
    EXPECT_TRUE(sawSheet);
    EXPECT_TRUE(Refilled(window));
    EXPECT_EQ(window.oldRow, -1);
}

// OKToStitch returns 0 for an empty or uniform list, 1 for mixed rates, and 2 once any file is
// unmeasured. For example, {128, 0, 192} gives 2, and so does {0, 0} although both entries match.
TEST_F(ListOperations, PreStitchCheckReadsTheBitRateColumn) {
    const std::pair<std::vector<int>, int> cases[] = {
        {{}, 0}, {{128, 128}, 0}, {{128, 192}, 1}, {{128, 0, 192}, 2}, {{0, 0}, 2},
    };
    // One window is reused, and each case refills it from a fresh array.
    winMain& window = Window({});
    for (const auto& [rates, expected] : cases) {
        Globals::aFolderItems.assign(1, nullptr);
        for (std::size_t i = 0; i < rates.size(); ++i) {
            const std::string name = "p" + std::to_string(i) + ".mp3";
            Add(rates[i] == 0 ? Unmeasurable(name) : Rated(name, rates[i]));
        }
        Refill(window);
        EXPECT_EQ(window.OKToStitch(), expected) << ::testing::PrintToString(rates);
    }
}

}  // namespace
