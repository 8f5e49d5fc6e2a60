// The main window's handlers: adding through the open dialog, drops, dragging a row, the tool
// items' enabling, the unknown-file marker, Select All and About, the stitch thread's seam, and
// the beeps that refuse work while a thread runs.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QProgressBar>

#include "framework/graphics.h"
#include "framework/menu.h"
#include "framework/picture.h"
#include "shell/win_about.h"
#include "tests/filelist/list_actions.h"
#include "tests/filelist/win_main_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Counts the refills by the progress bar each one shows.
class ShowCounter : public QObject {
public:
    // The filter is installed on the widget at construction; it counts each Show the widget gets.
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        // Returning false passes every event on to the widget unchanged.
        return false;
    }
};

struct ListHandlers : test::WinMainFixture {
    // Every file the tests make is measured by its size, so the default 16000-byte file rates
    // 16000 / 125 = 128.
    ListHandlers() { MeasureBySize(); }
    ~ListHandlers() override {
        // Set before the base destructor runs, so a held stitch command stops waiting before the
        // window is released.
        releaseStitch = true;
        // Closes any About box a test left open, so the next test starts without one.
        if (winAbout* about = winAbout::Existing()) about->close();
    }

    winMain& Window(const Names& names) {
        // Each name becomes a default-sized file added to Globals::aFolderItems before the window
        // instance is fetched.
        for (const std::string& name : names) Add(File(name));
        return *winMain::Instance();
    }
    QUrl Url(const std::filesystem::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

    // A stitch command that holds its thread until released.
    void InstallHoldingStitch() {
        // The command runs on the stitch thread. It records the window, the thread and what
        // OKToStitch returned, then sleeps in 10 ms steps until released or until quitting begins.
        winMain::SetStitchCommand([this](winMain& window) {
            ++stitchRuns;
            stitchWindow = &window;
            stitchThread = Thread::Current();
            stitchCheck = window.OKToStitch();
            while (!releaseStitch && !Globals::m_bQuitting) Application::SleepCurrentThread(10);
        });
    }
    bool StitchEnded(winMain& window) {
        releaseStitch = true;
        // Releases the held command, then waits for the stitch thread to finish.
        return test::WaitUntil([&] { return !window.ThreadStitchTheFiles()->IsRunning(); });
    }

    int stitchRuns = 0;
    winMain* stitchWindow = nullptr;
    Thread* stitchThread = nullptr;
    // Stays at -1 until the command has run.
    int stitchCheck = -1;
    bool releaseStitch = false;
};

struct AddCase {
    const char* name;
    std::function<void(QFileDialog&)> answer;
    Names listed;
    int refills;
};

TEST_F(ListHandlers, AddThroughTheOpenDialog) {
    const auto song = Rated("song.mp3", 128);
    const auto folder = files / "album";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(folders.Home() / "Music");
    // A folder handed back is not listed, but it still starts one refill.
    const AddCase cases[] = {
        {"a file chosen",
         [&](QFileDialog& dialog) {
             dialog.selectFile(QString::fromStdString(song.string()));
             static_cast<QDialog&>(dialog).accept();
         },
         {"song.mp3"}, 1},
        {"cancelled", [](QFileDialog& dialog) { dialog.reject(); }, {}, 0},
        {"a folder chosen",
         [&](QFileDialog& dialog) {
             dialog.selectFile(QString::fromStdString(folder.string()));
             // What a dialog that lets folders through hands back.
             static_cast<QDialog&>(dialog).done(QDialog::Accepted);
         },
         {}, 1},
    };
    winMain& window = Window({});
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list whose refill has finished, so the counts belong to
        // this case alone.
        Globals::aFolderItems.assign(1, nullptr);
        Refill(window);
        // Made after the reset refill, so only the refill that Add starts is counted.
        ShowCounter refills(window.pBar());
        QFileDialog* shown = nullptr;
        // The fixture's answerer calls this while the open dialog is modal. It checks the title,
        // the home Music folder, window-modality on the main window, and a single filter naming
        // both .mp3 and .m4a.
        answer = [&](QDialog& dialog) {
            shown = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->windowTitle(), "Select an MP3 file");
            EXPECT_EQ(shown->directory().absolutePath().toStdString(), (folders.Home() / "Music").string());
            EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
            EXPECT_EQ(shown->parentWidget(), &window);
            ASSERT_EQ(shown->nameFilters().size(), 1);
            EXPECT_TRUE(shown->nameFilters()[0].contains("*.mp3")) << shown->nameFilters()[0].toStdString();
            EXPECT_TRUE(shown->nameFilters()[0].contains("*.m4a"));
            c.answer(*shown);
        };
        // Press blocks until the dialog has been answered and closed.
        test::Press(window.Toolbar11()->tbAdd);
        EXPECT_NE(shown, nullptr);
        EXPECT_TRUE(RefillEnded(window));
        EXPECT_EQ(refills.shows, c.refills);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Column(*window.lstMP3(), 0), c.listed);
    }
}

TEST_F(ListHandlers, DropsAppendFilesInTheDragsOrderAndSkipFolders) {
    winMain& window = Window({"first.mp3"});
    const auto folder = files / "album.mp3";  // a folder, whatever its name
    std::filesystem::create_directories(folder);
    ShowCounter refills(window.pBar());
    // A folder is skipped even with an .mp3 name, as are a non-local URL and a .txt file. The
    // extension match ignores case, so "a.M4A" is kept. The kept files are added in drag order
    // with a single refill.
    ASSERT_TRUE(test::DropUrls(*window.lstMP3(), {Url(File("b.mp3")), Url(folder), QUrl("https://example.com/c.mp3"),
                                                  Url(File("notes.txt")), Url(File("a.M4A"))}));
    // The drop's handler runs on a later turn of the event loop, so the test waits for three files
    // and a finished refill.
    ASSERT_TRUE(test::WaitUntil([&] { return Globals::UBound() == 3 && !window.ThreadRefillListbox()->IsRunning(); }));
    EXPECT_EQ(Listed(), (Names{"first.mp3", "b.mp3", "a.M4A"}));
    EXPECT_EQ(Column(*window.lstMP3(), 0), Listed());
    EXPECT_EQ(refills.shows, 1);

    // Nothing the list takes: the drag is refused.
    EXPECT_FALSE(test::DropUrls(*window.lstMP3(), {QUrl("https://example.com/c.mp3"), Url(File("notes.txt"))}));
}

TEST_F(ListHandlers, ADropDuringARefillIsListedByTheRefillItStarts) {
    winMain& window = Window({"a.mp3", "b.mp3"});
    // The drop lands while this refill is still running.
    window.ThreadRefillListbox()->Run();
    ASSERT_TRUE(test::DropUrls(*window.lstMP3(), {Url(File("c.mp3"))}));
    ASSERT_TRUE(test::WaitUntil([&] { return window.lstMP3()->ListCount() == 3 && !window.ThreadRefillListbox()->IsRunning(); }));
    EXPECT_EQ(Column(*window.lstMP3(), 0), (Names{"a.mp3", "b.mp3", "c.mp3"}));
    // A drop during a refill is not refused; the refill it starts lists c.mp3.
    EXPECT_EQ(beeps, 0);
}

TEST_F(ListHandlers, DraggingRowZeroBelowTheLastMovesItsFileWithoutARefill) {
    winMain& window = Window({"x.mp3", "y.mp3", "z.mp3"});
    // Tags stay with their rows: y.mp3's tag "kept" moves from row 1 to row 0 when x.mp3 moves to
    // the end.
    window.lstMP3()->SetRowTag(1, "kept");
    ShowCounter refills(window.pBar());
    test::ClickRow(*window.lstMP3(), 0);
    // A click records the clicked row in oldRow.
    EXPECT_EQ(window.oldRow, 0);
    test::DragRowToTheEnd(*window.lstMP3(), 0);
    EXPECT_EQ(Listed(), (Names{"y.mp3", "z.mp3", "x.mp3"}));
    EXPECT_EQ(Column(*window.lstMP3(), 0), Listed());
    EXPECT_EQ(window.lstMP3()->RowTag(0), "kept");
    // The moved row is selected at its new place, and the move reorders both the files and the
    // rows without a refill.
    EXPECT_TRUE(window.lstMP3()->Selected(2));
    EXPECT_FALSE(window.ThreadRefillListbox()->IsRunning());
    EXPECT_EQ(refills.shows, 0);
}

TEST_F(ListHandlers, ToolItemsFollowTheRowCountAtPaintAndRemoveTheSelection) {
    const std::pair<Names, bool> cases[] = {{{}, false}, {{"a.mp3"}, false}, {{"a.mp3", "b.mp3"}, true}};
    for (const auto& [names, enabled] : cases) {
        SCOPED_TRACE(names.size());
        // A fresh window for each case; after the loop, the window left is the two-row one.
        winMain::Release();
        Globals::aFolderItems.assign(1, nullptr);
        winMain& window = Window(names);
        Toolbar1& toolbar = *window.Toolbar11();
        // Set the other way first, so the paint is what sets them.
        for (ToolItem* item : {toolbar.tbStitch, toolbar.tbSort, toolbar.tbReverseSort, toolbar.tbInspect})
            item->SetEnabled(!enabled);
        // Stitch, Sort, Reverse Sort and Inspect are enabled only with at least two rows. Add is
        // always enabled, and Remove is enabled only while a row is selected.
        test::Paint(window);
        for (ToolItem* item : {toolbar.tbStitch, toolbar.tbSort, toolbar.tbReverseSort, toolbar.tbInspect})
            EXPECT_EQ(item->Enabled(), enabled) << item->Name().toStdString();
        EXPECT_TRUE(toolbar.tbAdd->Enabled());
        EXPECT_FALSE(toolbar.tbRemove->Enabled());
    }
    winMain& window = *winMain::Existing();
    // Remove follows the selection at once, without waiting for a paint.
    test::ClickRow(*window.lstMP3(), 1);
    EXPECT_TRUE(window.Toolbar11()->tbRemove->Enabled());
    window.lstMP3()->clearSelection();
    EXPECT_FALSE(window.Toolbar11()->tbRemove->Enabled());
}

TEST_F(ListHandlers, UnknownCellsGetTheMarkerAtThreeQuartersOfTheirWidth) {
    winMain& window = Window({"a.mp3"});
    window.lstMP3()->SetCell(0, 1, "XXX");
    for (int column : {0, 1}) {
        QImage image(100, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            Graphics g(painter, image.rect());
            // The cell is painted into a 100 × 20 image at x 4, y 14. Only column 1's "XXX" cell
            // draws anything, and every drawn pixel falls in x 75 to 90, starting at three
            // quarters of the width.
            window.lstMP3_CellTextPaint(g, 0, column, 4, 14);
        }
        int marked = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 100; ++x) {
                if (qAlpha(image.pixel(x, y)) == 0) continue;
                ++marked;
                EXPECT_GE(x, 75);
                EXPECT_LT(x, 91);
            }
        }
        EXPECT_EQ(marked > 0, column == 1);
    }
}

TEST_F(ListHandlers, SelectAllSelectsEveryRowAndAboutShowsTheBox) {
    winMain& window = Window({"a.mp3", "b.mp3", "c.mp3"});
    window.oldRow = 1;
    EXPECT_TRUE(window.WindowMenuBar()->FindItem("EditSelectAll")->Invoke());
    // Select All selects every row, clears oldRow to -1 and enables Remove.
    EXPECT_EQ(window.lstMP3()->SelCount(), 3);
    EXPECT_EQ(window.oldRow, -1);
    EXPECT_TRUE(window.Toolbar11()->tbRemove->Enabled());

    EXPECT_TRUE(window.WindowMenuBar()->FindItem("AppleAboutKorvane")->Invoke());
    ASSERT_NE(winAbout::Existing(), nullptr);
    EXPECT_TRUE(winAbout::Existing()->isVisible());

    Globals::aFolderItems.assign(1, nullptr);
    Refill(window);
    window.oldRow = 2;
    // On an empty list the action still returns true and clears oldRow.
    EXPECT_TRUE(window._EditSelectAll_Action());
    EXPECT_EQ(window.oldRow, -1);
}

TEST_F(ListHandlers, StitchFilesRunsTheInstalledCommandOnTheStitchThread) {
    winMain& window = Window({"a.mp3", "b.mp3"});
    // None installed: the thread runs and ends.
    test::Paint(window);
    test::Press(window.Toolbar11()->tbStitch);
    EXPECT_TRUE(window.ThreadStitchTheFiles()->IsRunning());
    ASSERT_TRUE(test::WaitUntil([&] { return !window.ThreadStitchTheFiles()->IsRunning(); }));

    // Makes b.mp3 a 192 × 125 = 24000-byte file, so the two rates differ and OKToStitch gives 1,
    // as PreStitchCheck does for differing known rates.
    Globals::aFolderItems[2] = std::make_shared<FolderItem>(Rated("b.mp3", 192));
    Refill(window);
    InstallHoldingStitch();
    test::Paint(window);
    test::Press(window.Toolbar11()->tbStitch);
    ASSERT_TRUE(test::WaitUntil([&] { return stitchRuns == 1; }));
    EXPECT_EQ(stitchWindow, &window);
    EXPECT_EQ(stitchThread, window.ThreadStitchTheFiles());
    EXPECT_EQ(stitchCheck, 1);
    EXPECT_TRUE(StitchEnded(window));
    EXPECT_EQ(beeps, 0);
}

TEST_F(ListHandlers, EveryToolItemBeepsWhileTheRefillRuns) {
    winMain& window = Window({"a.mp3", "b.mp3"});
    Toolbar1& toolbar = *window.Toolbar11();
    // The click makes Remove enabled and the paint enables the rest, so every item is enabled when
    // pressed and each press beeps once.
    test::ClickRow(*window.lstMP3(), 0);
    test::Paint(window);
    window.ThreadRefillListbox()->Run();
    int pressed = 0;
    for (ToolItem* item : {toolbar.tbAdd, toolbar.tbStitch, toolbar.tbRemove, toolbar.tbSort, toolbar.tbReverseSort,
                           toolbar.tbInspect}) {
        ASSERT_TRUE(item->Enabled()) << item->Name().toStdString();
        test::Press(item);
        EXPECT_EQ(beeps, ++pressed) << item->Name().toStdString();
    }
    // Delete beeps too. No dialog opens, no stitch starts, and the list is the same after the
    // refill.
    QTest::keyClick(window.lstMP3(), Qt::Key_Delete);
    EXPECT_EQ(beeps, pressed + 1);
    EXPECT_TRUE(answerer.seen.empty());
    EXPECT_FALSE(window.ThreadStitchTheFiles()->IsRunning());
    EXPECT_TRUE(RefillEnded(window));
    EXPECT_EQ(Listed(), (Names{"a.mp3", "b.mp3"}));
}

TEST_F(ListHandlers, WhileAStitchRunsTheListDoesNotChange) {
    winMain& window = Window({"b.mp3", "a.mp3", "c.mp3"});
    InstallHoldingStitch();
    test::Paint(window);
    test::Press(window.Toolbar11()->tbStitch);
    ASSERT_TRUE(test::WaitUntil([&] { return stitchRuns == 1; }));
    // The command disables Stitch Files; a repaint enables it again, and pressing it beeps.
    window.Toolbar11()->tbStitch->SetEnabled(false);
    test::Paint(window);
    test::Press(window.Toolbar11()->tbStitch);
    EXPECT_EQ(beeps, 1);
    test::Press(window.Toolbar11()->tbSort);
    EXPECT_EQ(beeps, 2);
    ASSERT_TRUE(test::DropUrls(*window.lstMP3(), {Url(File("d.mp3"))}));
    // A drop's handler runs on a later turn of the event loop, so its beep is awaited rather than
    // checked at once.
    ASSERT_TRUE(test::WaitUntil([&] { return beeps == 3; }));
    test::ClickRow(*window.lstMP3(), 0);
    QTest::keyClick(window.lstMP3(), Qt::Key_Delete);
    EXPECT_EQ(beeps, 4);
    // A heading click and a row drag each beep too, and none of these actions changes the files or
    // starts a refill.
    test::ClickHeading(*window.lstMP3(), 0);
    EXPECT_EQ(beeps, 5);
    test::DragRowToTheEnd(*window.lstMP3(), 0);
    EXPECT_EQ(beeps, 6);
    EXPECT_TRUE(answerer.seen.empty());
    EXPECT_EQ(Listed(), (Names{"b.mp3", "a.mp3", "c.mp3"}));
    EXPECT_EQ(Column(*window.lstMP3(), 0), Listed());
    EXPECT_EQ(stitchRuns, 1);
    EXPECT_TRUE(StitchEnded(window));
    EXPECT_FALSE(window.ThreadRefillListbox()->IsRunning());
}

}  // namespace
