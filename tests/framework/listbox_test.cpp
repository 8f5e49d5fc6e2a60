// Listbox: cell clicks and keys, heading clicks, row places painted below the last row, which
// dropped files it takes, and a row drag's end.
#include "framework/listbox.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>

#include "framework/drag_item.h"
#include "framework/graphics.h"
#include "tests/qt_support/qt_test_support.h"
#include "tests/support/test_support.h"

namespace {

// Records every (row, column) pair that the cell-background paint hook is called with. Tests can
// then see which places were painted, including places below the last row that hold no row.
class RecordingList : public Listbox {
public:
    bool Event_CellBackgroundPaint(Graphics&, int row, int column) override {
        painted.emplace_back(row, column);
        return false;
    }
    // Entries are kept in call order, and a repaint adds the same pairs again. The paint test
    // therefore sorts this list and removes duplicates before comparing.
    std::vector<std::pair<int, int>> painted;
};

struct ListboxTest : ::testing::Test {
    // Builds a 300 by 200 list with two equal columns and rows added as b, c, a, so a sort visibly
    // reorders them. The list is shown so that row rectangles and paint events exist.
    ListboxTest() {
        list.resize(300, 200);
        list.SetColumnCount(2);
        list.SetColumnWidths("50%,50%");
        for (const char* name : {"b", "c", "a"}) list.AddRow(name);
        list.show();
    }
    // Gives the middle of a row's rectangle in viewport coordinates, used as a click point for
    // that row.
    QPoint Centre(int row) { return list.visualItemRect(list.topLevelItem(row)).center(); }
    // Collects the first-column text of each row from top to bottom, so orderings can be compared
    // as a whole.
    std::vector<QString> Names() {
        std::vector<QString> names;
        for (int row = 0; row < list.ListCount(); ++row) names.push_back(list.Cell(row, 0));
        return names;
    }
    RecordingList list;
};

TEST_F(ListboxTest, AHandledClickDoesNotSelectAndKeysArriveAsCharacters) {
    std::vector<int> clicked;
    bool handleClicks = true;
    // The handler records the clicked row and returns handleClicks. When it returns true, the
    // click is taken and no selection follows.
    list.CellClick = [&](int row, int, int, int) {
        clicked.push_back(row);
        return handleClicks;
    };
    // This click on row 1 is handled, so nothing is selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, Centre(1));
    EXPECT_EQ(list.SelCount(), 0);
    handleClicks = false;
    // This click is unhandled, so normal selection runs and row 2 ends selected. Over the two
    // clicks, clicked becomes {1, 2}.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, Centre(2));
    EXPECT_TRUE(list.Selected(2));
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));

    QStringList keys;
    list.KeyDown = [&](const QString& key) {
        keys << key;
        return false;
    };
    // Delete and Backspace reach KeyDown as the characters 0x7F and 0x08. A plain letter key
    // arrives as its lowercase text.
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_Backspace);
    QTest::keyClick(&list, Qt::Key_Q);
    EXPECT_EQ(keys, (QStringList{QString(QChar(0x7F)), QString(QChar(0x08)), "q"}));
}

TEST_F(ListboxTest, AnUnhandledHeadingClickSortsTheRows) {
    std::vector<int> pressed;
    bool handled = true;
    // Every heading press is logged, and the column's default action runs only when the handler
    // returns false.
    list.HeaderPressed = [&](int column) {
        pressed.push_back(column);
        return handled;
    };
    // This point lies 5 pixels into the first section and halfway down the header, so the click
    // lands on column 0.
    const QPoint heading(list.header()->sectionViewportPosition(0) + 5, list.header()->height() / 2);
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, heading);
    // The first press is handled, so the order stays b, c, a. The second is unhandled and sorts
    // the rows to a, b, c. Both presses report column 0.
    EXPECT_EQ(Names(), (std::vector<QString>{"b", "c", "a"}));
    handled = false;
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, heading);
    EXPECT_EQ(Names(), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(pressed, (std::vector<int>{0, 0}));
}

TEST_F(ListboxTest, EmptyRowPlacesBelowTheLastRowArePaintedToo) {
    // grab() paints the viewport at once, so the hook is called before the checks below.
    list.viewport()->grab();
    const int rowHeight = list.visualItemRect(list.topLevelItem(0)).height();
    // Counts the row places that cover the viewport, rounding up. For example, a viewport 180 high
    // with rows 20 high gives (180 + 19) / 20 = 9 places, numbered 0 to 8, while only places 0 to
    // 2 hold rows.
    const int places = (list.viewport()->height() + rowHeight - 1) / rowHeight;
    // More than three places means at least one empty place is painted and checked.
    ASSERT_GT(places, 3);
    std::vector<std::pair<int, int>> expected;
    for (int row = 0; row < places; ++row)
        for (int column : {0, 1}) expected.emplace_back(row, column);
    // Sorting and removing duplicates makes the comparison independent of paint order and repeated
    // paints.
    std::sort(list.painted.begin(), list.painted.end());
    list.painted.erase(std::unique(list.painted.begin(), list.painted.end()), list.painted.end());
    EXPECT_EQ(list.painted, expected);

    list.painted.clear();
    // With no rows left, painting still starts at place (0, 0).
    list.DeleteAllRows();
    list.viewport()->grab();
    EXPECT_FALSE(list.painted.empty());
    EXPECT_EQ(list.painted.front(), std::make_pair(0, 0));
}

TEST_F(ListboxTest, TakesLocalFilesOfItsTypesAndFoldersInTheDragsOrder) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "folder");
    // This file type's extension ".mp3" also matches "b.MP3", so the extension match ignores
    // letter case.
    FileType mp3;
    mp3.Name = "audio/mp3";
    mp3.Extensions = ".mp3";
    const auto url = [&](const std::string& name) { return QUrl::fromLocalFile(QString::fromStdString((dir / name).string())); };
    QMimeData data;
    // The list should drop the remote URL and the .txt file, keep the folder, and keep the drag's
    // order: b.MP3, folder, a.mp3.
    data.setUrls({url("b.MP3"), QUrl("https://example.com/a.mp3"), url("notes.txt"), url("folder"), url("a.mp3")});
    EXPECT_TRUE(list.AcceptedFiles(data).empty());  // no type accepted yet
    list.AcceptFileDrop(mp3);
    std::vector<std::string> names;
    for (const FolderItem& item : list.AcceptedFiles(data)) names.push_back(item.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"b.MP3", "folder", "a.mp3"}));

    // A drop reaches the handler with those, after the drop event has returned.
    std::vector<std::string> dropped;
    // The handler walks the DragItem: FolderItemAvailable gives the first entry and NextItem moves
    // to each later one until it returns false.
    list.DropObject = [&](DragItem& item, int) {
        for (bool more = item.FolderItemAvailable(); more; more = item.NextItem()) dropped.push_back(item.File().Name());
    };
    // The enter event has to be accepted, or the drop would not be delivered.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &drop);
    // Right after sendEvent the handler has not run yet. WaitUntil keeps events flowing until it
    // has.
    EXPECT_TRUE(dropped.empty());
    ASSERT_TRUE(test::WaitUntil([&] { return !dropped.empty(); }));
    EXPECT_EQ(dropped, names);
}

TEST_F(ListboxTest, ADraggedRowMovesUnlessTheHandlerTakesIt) {
    std::vector<int> positions;
    bool handled = true;
    // The handler gets the target position and a parent of -1 for a top-level row. Returning true
    // means the handler takes the move itself.
    list.DragReorderRows = [&](int position, int parent) {
        positions.push_back(position);
        EXPECT_EQ(parent, -1);
        return handled;
    };
    // Moving row 0 to position 2 is taken by the handler, so the rows do not change.
    list.DropDraggedRow(0, 2);
    EXPECT_EQ(Names(), (std::vector<QString>{"b", "c", "a"}));
    handled = false;
    // Now the list moves the row itself: b goes from the top to the end, giving c, a, b, and the
    // moved row at index 2 is selected.
    list.DropDraggedRow(0, 2);
    EXPECT_EQ(Names(), (std::vector<QString>{"c", "a", "b"}));
    EXPECT_TRUE(list.Selected(2));
    EXPECT_EQ(positions, (std::vector<int>{2, 2}));
    // Another list's rows are no row drag of this one.
    Listbox other;
    other.EnableDragReorder();
    other.AddRow("x");
    list.EnableDragReorder();
    // RowDragData's result is held in a unique_ptr, so the test owns and frees it.
    const std::unique_ptr<QMimeData> foreign(other.RowDragData(0));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    // Data from another list's row drag is refused, even though both lists allow drag reordering.
    EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
