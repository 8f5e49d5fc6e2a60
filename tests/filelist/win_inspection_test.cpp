// The inspection sheet: what it shows for the counts it is given, the rate popup's order, and
// what OK, Cancel, Return and Escape hand back.
#include "filelist/win_inspection.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "filelist/self_resizing_push_button.h"
#include "filelist/standard_buttons.h"
#include "tests/qt_support/qt_test_support.h"

namespace {

using Answer = std::function<void(winInspection&)>;

// Each answer ends by pushing a button on the sheet's StandardButtons, which ends Display.
void PushOk(winInspection& sheet) { sheet.StandardButtons1()->OkButton()->click(); }
void PushCancel(winInspection& sheet) { sheet.StandardButtons1()->CancelButton()->click(); }

struct SheetCase {
    const char* name;
    int unknownCount;
    std::vector<std::string> rates;
    Answer answer;
    // Shown when the sheet opens:
    const char* unknownText;
    bool unknownEnabled;
    const char* removeChoice;
    const char* multipleText;
    bool ratesEnabled;
    // The rate rows as listed in popBitRates while the sheet is open.
    QStringList rateRows;
    // Handed back, from removeUnknown false and keepRate "unchanged":
    bool ok;
    bool removeUnknown;
    // "unchanged" means Display never wrote keepRate: on Cancel, or when one rate or none leaves
    // the popup disabled. With several rates and no row chosen, it comes back as "".
    const char* keepRate;
};

// Shown when there is more than one rate; kSame is shown otherwise, including when there are no
// rates at all.
const char* const kMultiple = "Multiple bit rates were found.  Choose the bit rate to keep:";
const char* const kSame = "All bit rates are the same.";

TEST(InspectionSheet, ShowsTheCountsAndHandsBackTheAnswers) {
    const SheetCase cases[] = {
        {"rates sorted as padded text, none chosen", 2, {"128", "64", "8", "160", "1408"}, PushOk,
         "2 unknown files were found.  Remove them?", true, "Yes", kMultiple, true, {"8", "64", "128", "1408", "160"},
         true, true, ""},
        {"a rate chosen, the unknown files kept", 2, {"128", "192"},
         [](winInspection& sheet) {
             // Index 1 is "No" and index 0 is "Yes", so this case keeps the unknown files.
             sheet.popRemove()->setCurrentIndex(1);
             // In the rows 128, 192, index 1 hands back "192".
             sheet.popBitRates()->setCurrentIndex(1);
             PushOk(sheet);
         },
         "2 unknown files were found.  Remove them?", true, "Yes", kMultiple, true, {"128", "192"}, true, false, "192"},
        {"one unknown file and one rate", 1, {"128"}, PushOk, "1 unknown file was found.  Remove it?", true, "Yes", kSame,
         false, {}, true, true, "unchanged"},
        {"no unknown file: No, whatever the popup shows", 0, {"128", "192"},
         [](winInspection& sheet) {
             // The popup is disabled with no unknown files, so choosing "Yes" here still gives
             // removeUnknown false.
             sheet.popRemove()->setCurrentIndex(0);
             PushOk(sheet);
         },
         "0 unknown files were found.  Remove them?", false, "No", kMultiple, true, {"128", "192"}, true, false, ""},
        {"an empty list", 0, {}, PushOk, "0 unknown files were found.  Remove them?", false, "No", kSame, false, {}, true,
         false, "unchanged"},
        {"rate 0 is an empty row", 0, {"0", "128"},
         [](winInspection& sheet) {
             // Row 0 is the empty row for rate 0, so keepRate comes back as "", the same as when
             // no rate is chosen.
             sheet.popBitRates()->setCurrentIndex(0);
             PushOk(sheet);
         },
         "0 unknown files were found.  Remove them?", false, "No", kMultiple, true, {"", "128"}, true, false, ""},
        {"Cancel", 3, {"128", "192"},
         [](winInspection& sheet) {
             // Cancel discards this choice; both outputs keep their starting values.
             sheet.popBitRates()->setCurrentIndex(0);
             PushCancel(sheet);
         },
         "3 unknown files were found.  Remove them?", true, "Yes", kMultiple, true, {"128", "192"}, false, false,
         "unchanged"},
        {"Return pushes OK", 1, {"128", "192"},
         [](winInspection& sheet) {
             sheet.popBitRates()->setCurrentIndex(0);
             // Return reaches the default OK button, which hands back "128" and, since popRemove
             // opened on "Yes", removeUnknown true.
             QTest::keyClick(sheet.popBitRates(), Qt::Key_Return);
         },
         "1 unknown file was found.  Remove it?", true, "Yes", kMultiple, true, {"128", "192"}, true, true, "128"},
        {"Escape pushes Cancel", 1, {"128", "192"},
         [](winInspection& sheet) {
             sheet.popBitRates()->setCurrentIndex(0);
             // Escape sent to the sheet ends it the way Cancel does.
             QTest::keyClick(&sheet, Qt::Key_Escape);
         },
         "1 unknown file was found.  Remove it?", true, "Yes", kMultiple, true, {"128", "192"}, false, false,
         "unchanged"},
    };
    // The sheet opens window-modal on this parent, so the parent is shown before the cases run.
    QWidget parent;
    parent.show();
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        struct Seen {
            QString unknownText, removeChoice, multipleText;
            bool unknownEnabled = false, removeEnabled = false, multipleEnabled = false, ratesEnabled = false;
            QStringList rateRows;
            // Starts at -2 so a sheet that never showed cannot pass the check that it opened with
            // index -1.
            int rateIndex = -2;
            Qt::WindowModality modality = Qt::NonModal;
            QWidget* parent = nullptr;
        } seen;
        // The answerer runs this on each modal dialog as it shows, so everything is read before
        // `c.answer` changes it. The reference dynamic_cast throws std::bad_cast if some other
        // dialog appears.
        test::DialogAnswerer answerer([&](QDialog& dialog) {
            auto& sheet = dynamic_cast<winInspection&>(dialog);
            seen.unknownText = sheet.lblUnknown()->text();
            seen.unknownEnabled = sheet.lblUnknown()->isEnabled();
            seen.removeEnabled = sheet.popRemove()->isEnabled();
            seen.removeChoice = sheet.popRemove()->currentText();
            seen.multipleText = sheet.lblMultiple()->text();
            seen.multipleEnabled = sheet.lblMultiple()->isEnabled();
            seen.ratesEnabled = sheet.popBitRates()->isEnabled();
            for (int i = 0; i < sheet.popBitRates()->count(); ++i) seen.rateRows << sheet.popBitRates()->itemText(i);
            seen.rateIndex = sheet.popBitRates()->currentIndex();
            seen.modality = sheet.windowModality();
            seen.parent = sheet.parentWidget();
            c.answer(sheet);
        });
        winInspection sheet;
        bool removeUnknown = false;
        QString keepRate = "unchanged";
        // Display returns only after the answer has pushed a button.
        const bool ok = sheet.Display(&parent, c.unknownCount, c.rates, removeUnknown, keepRate);
        EXPECT_EQ(seen.unknownText, c.unknownText);
        EXPECT_EQ(seen.unknownEnabled, c.unknownEnabled);
        // popRemove is enabled exactly when lblUnknown is, which happens only when there is at
        // least one unknown file.
        EXPECT_EQ(seen.removeEnabled, c.unknownEnabled);
        EXPECT_EQ(seen.removeChoice, c.removeChoice);
        EXPECT_EQ(seen.multipleText, c.multipleText);
        EXPECT_EQ(seen.multipleEnabled, c.ratesEnabled);
        EXPECT_EQ(seen.ratesEnabled, c.ratesEnabled);
        EXPECT_EQ(seen.rateRows, c.rateRows);
        // No case opens with a rate chosen, not even when only one rate is given.
        EXPECT_EQ(seen.rateIndex, -1);
        EXPECT_EQ(seen.modality, Qt::WindowModal);
        EXPECT_EQ(seen.parent, &parent);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(removeUnknown, c.removeUnknown);
        EXPECT_EQ(keepRate, c.keepRate);
        // The sheet is hidden again once Display returns.
        EXPECT_FALSE(sheet.isVisible());
    }
}

TEST(InspectionSheet, DesignedLayout) {
    winInspection sheet;
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "Inspection Summary");
    EXPECT_EQ(sheet.size(), QSize(449, 146));
    StandardButtons* buttons = sheet.StandardButtons1();
    EXPECT_EQ(buttons->geometry(), QRect(240, 92, 209, 54));
    EXPECT_EQ(buttons->OkButton()->text(), "OK");
    EXPECT_EQ(buttons->CancelButton()->text(), "Cancel");
    // OK right of Cancel, and first in the tab order.
    EXPECT_EQ(buttons->OkButton()->geometry(), QRect(112, 14, 80, 20));
    EXPECT_EQ(buttons->CancelButton()->geometry(), QRect(20, 14, 80, 20));
    // OK comes before Cancel in the focus chain even though Cancel sits to its left.
    EXPECT_EQ(buttons->OkButton()->nextInFocusChain(), buttons->CancelButton());
    EXPECT_TRUE(buttons->OkButton()->isDefault());
    EXPECT_EQ(sheet.popRemove()->geometry(), QRect(366, 14, 63, 20));
    EXPECT_EQ(sheet.popBitRates()->geometry(), QRect(366, 52, 63, 20));
    EXPECT_EQ(sheet.lblMultiple()->geometry(), QRect(20, 46, 334, 34));
    EXPECT_EQ(sheet.popRemove()->count(), 2);
    // The rate popup has no rows until Display fills it.
    EXPECT_EQ(sheet.popBitRates()->count(), 0);
}

TEST(StandardButtons, RaisesItsEventsOnlyWhenHandled) {
    StandardButtons buttons;
    // With no handler set, a click does nothing and does not crash.
    buttons.OkButton()->click();  // no handler: nothing happens
    int ok = 0, cancel = 0, opened = 0;
    buttons.OkButtonAction = [&] { ++ok; };
    buttons.CancelButtonAction = [&] { ++cancel; };
    buttons.Open = [&] { ++opened; };
    buttons.OkButton()->click();
    buttons.CancelButton()->click();
    buttons.Event_Open();
    // Each handler runs once per click, and Event_Open runs Open.
    EXPECT_EQ(std::make_tuple(ok, cancel, opened), std::make_tuple(1, 1, 1));
    buttons.EnableOkButton(false);
    EXPECT_FALSE(buttons.OkButton()->isEnabled());
}

}  // namespace
