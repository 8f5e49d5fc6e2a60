// LibraryListBox painting (backgrounds, selection pictures by focus, a current row like the others,
// text colours) and Toolbar1's items.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

#include "filelist/library_list_box.h"
#include "filelist/toolbar1.h"
#include "framework/graphics.h"
#include "framework/picture.h"
#include "shell/bundle_pictures.h"
#include "shell/win_debug.h"
#include "tests/qt_support/qt_test_support.h"

namespace {

// Three rows at 300 × 200 px, with columns split 150, 75 and 75 px, and only row 1 selected before
// any test runs.
struct ListFixture : ::testing::Test {
    ListFixture() {
        list.resize(300, 200);
        list.SetColumnCount(3);
        list.SetColumnWidths("50%,25%,25%");
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
            list.AddRow(name);
            list.SetCell(list.LastIndex(), 1, "1:00");
            list.SetCell(list.LastIndex(), 2, "128");
        }
        list.SetSelected(1, true);
    }
    // The colour painted at x, two pixels into the row (x clear of the cells' text).
    QColor Pixel(int row, int x) {
        // Grabs the viewport only, so row rectangles from visualItemRect can be used without an
        // offset.
        const QImage image = list.viewport()->grab().toImage();
        const QRect rect = list.visualItemRect(list.topLevelItem(row));
        return image.pixelColor(x, rect.top() + 2);
    }
    QColor PictureColour(const std::shared_ptr<Picture>& picture, int x) {
        // Stretched horizontally to the list's width; rows show the picture from its top.
        const int px = x * picture->Width() / list.width();
        return picture->Image().pixelColor(px, 2);
    }
    LibraryListBox list;
};

TEST_F(ListFixture, MissingSelectionPictureIsReportedAndTheFrameworkPaints) {
    // No bundle yet: the selection picture cannot be read.
    QImage image(100, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    Graphics g(painter, QRect(0, 0, 100, 20));
    // Returning false leaves the painting to the framework. The failure is reported in the debug
    // window's log, and that window is closed so it is not still open for later tests.
    EXPECT_FALSE(list.Event_CellBackgroundPaint(g, 1, 0));
    ASSERT_NE(winDebug::Existing(), nullptr);
    EXPECT_TRUE(winDebug::Existing()->txtLog()->toPlainText().contains(
        "A NilObjectException was raised in LibraryListBox.Events.CellBackgroundPaint"));
    winDebug::Existing()->close();
}

TEST_F(ListFixture, BackgroundsFollowSelectionAndFocus) {
    // The fake bundle supplies the pictures while it lives. x = 120, 200 and 280 fall in the
    // first, second and third columns.
    test::FakeBundle bundle;
    const QColor plain(209, 215, 226);
    // Unselected rows show the plain colour in every column.
    for (int x : {120, 200, 280}) {
        EXPECT_EQ(Pixel(0, x), plain) << x;
        EXPECT_EQ(Pixel(2, x), plain) << x;
    }
    // Never focused: the grey picture.
    auto gray = Pictures::LibrarySelectionGray();
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(Pixel(1, 120), PictureColour(gray, 120));
    list.Event_GotFocus();
    auto blue = Pictures::LibrarySelection();
    ASSERT_NE(blue, nullptr);
    // Checked at x = 280 so the picture is shown across the last column too, not only the first.
    EXPECT_EQ(Pixel(1, 280), PictureColour(blue, 280));
    // The two pictures must differ where they are compared, or the focus checks could not tell
    // them apart.
    EXPECT_NE(PictureColour(blue, 120), PictureColour(gray, 120));
    list.Event_LostFocus();
    EXPECT_EQ(Pixel(1, 120), PictureColour(gray, 120));
}

TEST_F(ListFixture, InstancePaintsAfterTheClassAndTextColoursFollowSelection) {
    test::FakeBundle bundle;
    std::vector<std::tuple<int, int, int, int>> textCalls;
    // A red 3 × 3 square in the first column's corner, seen only if the instance handler runs
    // after the class has painted its background.
    list.CellBackgroundPaint = [](Graphics& g, int, int column) {
        if (column != 0) return;
        g.SetForeColor(Qt::red);
        g.FillRect(0, 0, 3, 3);
    };
    // Records each call and checks the text colour already set when the handler runs: white on the
    // selected row 1, black elsewhere.
    list.CellTextPaint = [&](Graphics& g, int row, int column, int x, int y) {
        textCalls.emplace_back(row, column, x, y);
        EXPECT_EQ(g.ForeColor(), row == 1 ? QColor(255, 255, 255) : QColor(0, 0, 0));
    };
    const QImage image = list.viewport()->grab().toImage();
    const QRect row0 = list.visualItemRect(list.topLevelItem(0));
    EXPECT_EQ(image.pixelColor(row0.left() + 1, row0.top() + 1), QColor(Qt::red));
    EXPECT_FALSE(textCalls.empty());

    QImage scratch(50, 20, QImage::Format_ARGB32);
    QPainter painter(&scratch);
    for (int row : {0, 1, 2}) {
        for (int column : {0, 1, 2}) {
            Graphics g(painter, QRect(0, 0, 50, 20));
            // false leaves the text to the framework, and the colour set must stay on the graphics
            // afterwards.
            EXPECT_FALSE(list.Event_CellTextPaint(g, row, column, 4, 14));
            EXPECT_EQ(g.ForeColor(), row == 1 ? QColor(255, 255, 255) : QColor(0, 0, 0));
        }
    }
    // The last direct call reached the instance handler with its own row, column and position.
    EXPECT_EQ(textCalls.back(), std::make_tuple(2, 2, 4, 14));
}

TEST_F(ListFixture, TheCurrentUnselectedRowIsPaintedLikeTheOthers) {
    test::FakeBundle bundle;
    // Rows 0 and 2 alike but for being current.
    list.SetCell(0, 0, "c.mp3");
    list.show();
    list.activateWindow();
    list.setFocus();
    ASSERT_TRUE(test::WaitUntil([&] { return list.hasFocus(); }));
    // NoUpdate makes row 0 current without selecting it. The focus wait before it lets any
    // focus-dependent drawing of the current row appear.
    list.setCurrentItem(list.topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(list.currentItem(), list.topLevelItem(0));
    ASSERT_FALSE(list.Selected(0));
    ASSERT_TRUE(list.Selected(1));
    // The whole widget is grabbed, so row rectangles from the viewport are moved by the viewport's
    // offset within the list.
    const QImage image = list.grab().toImage();
    const QPoint offset = list.viewport()->mapTo(&list, QPoint(0, 0));
    const QRect current = list.visualItemRect(list.topLevelItem(0)).translated(offset);
    const QRect other = list.visualItemRect(list.topLevelItem(2)).translated(offset);
    ASSERT_EQ(current.size(), other.size());
    int differing = 0;
    for (int y = 0; y < current.height(); ++y) {
        for (int x = 0; x < current.width(); ++x) {
            const QColor here = image.pixelColor(current.topLeft() + QPoint(x, y));
            const QColor there = image.pixelColor(other.topLeft() + QPoint(x, y));
            // Only the first differing pixel is reported; the rest are only counted.
            if (here != there && differing++ == 0) ADD_FAILURE() << x << "," << y << ": " << here.name().toStdString()
                                                                 << " against " << there.name().toStdString();
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(Toolbar1Test, NineItemsInOrder) {
    test::FakeBundle bundle;
    Toolbar1 toolbar;
    struct Row {
        // A pointer to member, so each row names the member that the item at the same index must
        // be.
        ToolItem* Toolbar1::*property;
        const char* name;
        bool separator;
        bool enabled;
        const char* caption;
        const char* helpTag;
    };
    const Row rows[] = {
        {&Toolbar1::tbAdd, "tbAdd", false, true, "Add MP3", "Add an MP3 file to the list"},
        {&Toolbar1::tbStitch, "tbStitch", false, false, "Stitch Files", "Stitch the files together"},
        {&Toolbar1::ToolItem3, "ToolItem3", true, true, "Untitled", ""},
        {&Toolbar1::tbRemove, "tbRemove", false, false, "Remove", "Remove selected files from the list."},
        {&Toolbar1::ToolItem5, "ToolItem5", true, true, "Untitled", ""},
        {&Toolbar1::tbSort, "tbSort", false, false, "Sort", "Sort column alphabetically"},
        {&Toolbar1::tbReverseSort, "tbReverseSort", false, false, "Reverse Sort", "Sort column reverse alphabetically"},
        {&Toolbar1::ToolItem1, "ToolItem1", true, true, "Untitled", ""},
        {&Toolbar1::tbInspect, "tbInspect", false, false, "Inspect", "Look for any problems before stitching the files"},
    };
    // Item i must be the same object as the member named in row i, with the name, style, enabled
    // state, caption and help tag listed there; only separators lack an icon.
    ASSERT_EQ(toolbar.Count(), 9);
    for (int i = 0; i < 9; ++i) {
        const Row& row = rows[i];
        ToolItem* item = toolbar.Item(i);
        EXPECT_EQ(item, toolbar.*row.property) << row.name;
        EXPECT_EQ(item->Name(), row.name);
        EXPECT_EQ(item->ItemStyle() == ToolItem::Style::Separator, row.separator) << row.name;
        EXPECT_EQ(item->Enabled(), row.enabled) << row.name;
        EXPECT_EQ(item->Caption(), row.caption) << row.name;
        EXPECT_EQ(item->HelpTag(), row.helpTag) << row.name;
        EXPECT_EQ(item->Icon() != nullptr, !row.separator) << row.name;
    }
    // Each button's icon is compared with what the matching Pictures accessor returns.
    EXPECT_EQ(toolbar.tbAdd->Icon(), Pictures::Open());
    EXPECT_EQ(toolbar.tbStitch->Icon(), Pictures::Save());
    EXPECT_EQ(toolbar.tbRemove->Icon(), Pictures::Delete());
    EXPECT_EQ(toolbar.tbSort->Icon(), Pictures::Down());
    EXPECT_EQ(toolbar.tbReverseSort->Icon(), Pictures::Up());
    EXPECT_EQ(toolbar.tbInspect->Icon(), Pictures::Inspect());
}

}  // namespace
