// The tag sheet: its controls, accelerators, the comment popup, OK and the keys, and the reports
// of its handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "runtime/runtime_exception.h"
#include "shell/win_debug.h"
#include "stitch/win_mp3_info.h"
#include "tests/qt_support/qt_test_support.h"

namespace {

struct SheetFixture : ::testing::Test {
    SheetFixture() {
        // The sheet is a child of parent, so it opens over a visible window the way the engine
        // shows it.
        sheet = new winMP3Info(&parent);
        parent.resize(600, 400);
        parent.show();
    }
    ~SheetFixture() override {
        // BeforeHandler is static; clearing it keeps a throwing hook from reaching later tests.
        winMP3Info::BeforeHandler = nullptr;
        delete sheet;
        // A failing handler opens the debug log window; it is closed, and the test waits up to
        // 2000 ms until none exists, so the next test starts without one.
        if (winDebug* log = winDebug::Existing()) log->close();
        test::WaitUntil([] { return winDebug::Existing() == nullptr; }, 2000);
    }
    // Shows the sheet as the engine does and brings it to the front.
    void Show() {
        sheet->setWindowModality(Qt::WindowModal);
        sheet->show();
        sheet->activateWindow();
        // Window activation may never arrive, for example where no window manager runs; a visible
        // sheet is then accepted.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet) || sheet->isVisible());
    }

    QWidget parent;
    winMP3Info* sheet = nullptr;
};

TEST_F(SheetFixture, AsDesigned) {
    EXPECT_EQ(sheet->windowTitle(), "MP3 Information");
    EXPECT_EQ(sheet->size(), QSize(580, 365));
    EXPECT_FALSE(sheet->isVisible());
    // The sheet has no close button in its title bar.
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowCloseButtonHint);
    const char* captions[] = {"&Name:", "&Artist:", "&Year:", "Al&bum:", "&Track Number:", "&Genre:", "&Disc Number:", "&Comments:"};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(sheet->label(i), nullptr);
        EXPECT_EQ(sheet->label(i)->text(), captions[i]);
        EXPECT_TRUE(sheet->label(i)->font().bold());
    }
    // Labels are indexed 0 to 7 only; index 8 gives null.
    EXPECT_EQ(sheet->label(8), nullptr);
    EXPECT_EQ(sheet->StaticText6()->text(), "of");
    EXPECT_EQ(sheet->cboTrackCount()->geometry(), QRect(520, 142, 40, 20));
    EXPECT_EQ(sheet->txtComments()->geometry(), QRect(20, 249, 540, 70));
    EXPECT_EQ(sheet->btnOK()->text(), "&OK");
    EXPECT_TRUE(sheet->btnOK()->isDefault());
    // A sample of the combos: all start empty and editable, with no completer to fill in typed
    // text.
    for (QComboBox* combo : {sheet->cboName(), sheet->cboYear(), sheet->cboDiscCount()}) {
        EXPECT_TRUE(combo->isEditable());
        EXPECT_EQ(combo->count(), 0);
        EXPECT_EQ(combo->completer(), nullptr);
    }
    EXPECT_EQ(sheet->popComments()->count(), 0);
    // Tab order: the fields in the order of their creation, OK last.
    QWidget* expected[] = {sheet->cboName(), sheet->cboArtist(), sheet->cboYear(), sheet->cboAlbum(),
                           sheet->cboTrackNumber(), sheet->cboTrackCount(), sheet->cboGenre(),
                           sheet->cboDiscNumber(), sheet->cboDiscCount(), sheet->popComments(),
                           sheet->txtComments(), sheet->btnOK()};
    for (std::size_t i = 0; i + 1 < std::size(expected); ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        // A combo box's own line edit follows it in the chain.
        while (next != nullptr && (!(next->focusPolicy() & Qt::TabFocus) || expected[i]->isAncestorOf(next)))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i + 1]) << i;
    }
}

TEST_F(SheetFixture, AcceleratorsMoveTheFocusToTheirFields) {
    Show();
    QWidget* fields[] = {sheet->cboName(), sheet->cboArtist(), sheet->cboYear(), sheet->cboAlbum(),
                         sheet->cboTrackNumber(), sheet->cboGenre(), sheet->cboDiscNumber(), sheet->txtComments()};
    for (int i = 0; i < 8; ++i) {
        sheet->btnOK()->setFocus();
        // The accelerator handler is called directly with each label, from a focus on OK, so any
        // focus change comes from the handler.
        sheet->lbl_AcceleratorKey(*sheet->label(i));
        // For a combo box, focus may land on its inner line edit rather than on the box.
        EXPECT_TRUE(fields[i]->hasFocus() || fields[i]->isAncestorOf(QApplication::focusWidget())) << i;
    }
    // Through the keyboard: Alt+C goes to the comment text, not to the popup.
    sheet->btnOK()->setFocus();
    // The popup has no caption of its own; "&Comments:" is tied to the text.
    QTest::keyClick(sheet, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(sheet->txtComments()->hasFocus());
    // Alt+B comes from "Al&bum:", whose accelerator is not its first letter.
    QTest::keyClick(sheet, Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(sheet->cboAlbum()->isAncestorOf(QApplication::focusWidget()) || sheet->cboAlbum()->hasFocus());
}

TEST_F(SheetFixture, ChosenCommentsGoIntoTheTextAtItsSelection) {
    sheet->popComments()->addItems({"First", "Second"});
    sheet->txtComments()->setPlainText("Intro ");
    QTextCursor end = sheet->txtComments()->textCursor();
    end.movePosition(QTextCursor::End);
    sheet->txtComments()->setTextCursor(end);
    EXPECT_EQ(sheet->txtComments()->toPlainText(), "Intro ") << "filling the popup inserts nothing";
    // Choosing rows one after another collects them; the row already shown counts too.
    emit sheet->popComments()->activated(0);
    emit sheet->popComments()->activated(1);
    emit sheet->popComments()->activated(1);
    EXPECT_EQ(sheet->txtComments()->toPlainText(), "Intro FirstSecondSecond");
    // With a selection the chosen comment replaces it.
    QTextCursor select = sheet->txtComments()->textCursor();
    select.setPosition(0);
    select.setPosition(6, QTextCursor::KeepAnchor);
    sheet->txtComments()->setTextCursor(select);
    // The selection covers "Intro " (6 characters), so "First" replaces it: "Intro
    // FirstSecondSecond" becomes "FirstFirstSecondSecond".
    emit sheet->popComments()->activated(0);
    EXPECT_EQ(sheet->txtComments()->toPlainText(), "FirstFirstSecondSecond");
}

TEST_F(SheetFixture, ReturnPressesOkAndEscapeDoesNothing) {
    Show();
    QSignalSpy accepted(sheet, &QDialog::accepted);
    sheet->cboName()->setFocus();
    // Escape is sent to the focused field, and close() is then asked for; the sheet must survive
    // both and accept nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    sheet->close();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(accepted.count(), 0);
    // In the comment text Return starts a new line.
    sheet->txtComments()->setFocus();
    // The multi-line text takes Return itself, so the default button is not pressed.
    QTest::keyClick(sheet->txtComments(), Qt::Key_Return);
    EXPECT_EQ(sheet->txtComments()->toPlainText(), "\n");
    EXPECT_TRUE(sheet->isVisible());
    // In a field it presses OK, which hides the sheet.
    sheet->cboArtist()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "Typed");
    // Return in an editable combo reaches the default OK button, which accepts and hides the
    // sheet.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->cboArtist()->currentText(), "Typed");
    EXPECT_EQ(sheet->cboArtist()->count(), 0) << "typed text adds no row";
}

TEST_F(SheetFixture, HandlersReportWithTheirLocations) {
    // Each handler runs this hook first with its location, so every handler fails before doing its
    // work.
    winMP3Info::BeforeHandler = [](const char*) { throw NilObjectException(); };
    sheet->popComments()->addItem("Words");
    Show();
    sheet->lbl_AcceleratorKey(*sheet->label(3));
    sheet->popComments_Change(0);
    sheet->btnOK_Action();
    // The reported failures created the debug log window.
    ASSERT_NE(winDebug::Existing(), nullptr);
    const QString log = winDebug::Existing()->txtLog()->toPlainText();
    for (const char* location : {"winMP3Info.Controls.lbl(3).AcceleratorKey", "winMP3Info.Controls.popComments.Change",
                                 "winMP3Info.Controls.btnOK.Action"})
        EXPECT_TRUE(log.contains(QString("A NilObjectException was raised in ") + location)) << location;
    // The sheet stays as it was.
    EXPECT_TRUE(sheet->isVisible());
    // The comment handler threw before inserting "Words", and OK threw before hiding the sheet.
    EXPECT_TRUE(sheet->txtComments()->toPlainText().isEmpty());
}

}  // namespace
