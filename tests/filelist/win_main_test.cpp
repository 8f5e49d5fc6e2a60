// The main window: the refill's rows, "xxx" rows, progress and status, the stop flag, and the
// bounds file read at opening and written at closing, and Quit in the File menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "filelist/prefs_file.h"
#include "filelist/toolbar1.h"
#include "framework/menu.h"
#include "framework/picture.h"
#include "runtime/yield_hook.h"
#include "tests/filelist/win_main_fixture.h"

namespace {

using test::WinMainFixture;

// Collects each row's name, length, bit rate and tag. The tag carries the measured seconds as
// text, and it is empty for "xxx" rows.
std::vector<std::vector<QString>> Rows(LibraryListBox& list) {
    std::vector<std::vector<QString>> rows;
    for (int r = 0; r < list.ListCount(); ++r)
        rows.push_back({list.Cell(r, 0), list.Cell(r, 1), list.Cell(r, 2), list.RowTag(r)});
    return rows;
}

// The state right after opening: no rows, a zero status, the bar hidden, oldRow and iOrder both
// -1, and automatic quitting on.
TEST_F(WinMainFixture, OpensWithAnEmptyListAndTurnsAutomaticQuittingOn) {
    winMain* window = winMain::Instance();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Korvane");
    EXPECT_EQ(window->lstMP3()->headerItem()->text(0), "File Name");
    EXPECT_EQ(window->lstMP3()->headerItem()->text(1), "Length");
    EXPECT_EQ(window->lstMP3()->headerItem()->text(2), "Bit Rate");
    EXPECT_EQ(window->lstMP3()->ListCount(), 0);
    EXPECT_EQ(window->lblStatus()->text(), "0 items to be stitched.");
    EXPECT_TRUE(window->pBar()->isHidden());
    EXPECT_EQ(window->oldRow, -1);
    EXPECT_EQ(window->iOrder, -1);
    EXPECT_TRUE(Application::AutoQuit());
    EXPECT_TRUE(window->FileMenu()->Visible());
    ASSERT_NE(window->badImg, nullptr);
    EXPECT_EQ(window->badImg->Width(), 16);
    EXPECT_TRUE(window->badImg->HasMask());
    // Designed size of the content area.
    EXPECT_EQ(window->Width(), 400);
    EXPECT_EQ(window->Height(), 328);
}

TEST_F(WinMainFixture, FileQuitQuitsAsCtrlQDoes) {
    winMain* window = winMain::Instance();
    window->activateWindow();
    // The mouse and shortcut input below goes to the active window, so the test waits for
    // activation first.
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == window; }));
    auto* bar = qobject_cast<QMenuBar*>(window->menuWidget());
    ASSERT_NE(bar, nullptr);
    QMenu* fileMenu = window->FileMenu()->Menu();
    ASSERT_NE(fileMenu, nullptr);
    ASSERT_TRUE(fileMenu->menuAction()->isVisible());
    EXPECT_EQ(fileMenu->menuAction()->text(), "&File");
    // Chosen with the mouse: the menu opened from the bar, then its item.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
    ASSERT_TRUE(test::WaitUntil([&] { return fileMenu->isVisible(); }));
    QAction* quit = window->WindowMenuBar()->FindItem("FileQuit")->Action();
    ASSERT_TRUE(fileMenu->actions().contains(quit));
    EXPECT_EQ(quit->text(), "Quit");
    QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(quit).center());
    // The test waits for the menu choice to record its exit code in quits, here 0.
    ASSERT_TRUE(test::WaitUntil([&] { return !quits.empty(); }));
    EXPECT_EQ(quits, std::vector<int>{0});

    // Closing the menu must hand activation back to the window before Ctrl+Q can reach it.
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == window; }));
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, (std::vector<int>{0, 0}));
}

// Row order follows the array: a real 3 s file at 128, a text file, a deleted file, and a 2 s file
// at 64. The two that cannot be read show "xxx" and an empty tag, yet all four count toward the
// status.
TEST_F(WinMainFixture, RefillMeasuresRealFilesAndMarksTheOthers) {
    const auto cbr = test::MakeMp3(files / "one.mp3", 3.0, 128);
    const auto low = test::MakeMp3(files / "two.mp3", 2.0, 64, 22050, 1);
    const auto text = File("notes.mp3", "not audio at all\n");
    const auto gone = File("gone.mp3");
    for (const auto& path : {cbr, text, gone, low}) Add(path);
    // The file is removed only after Add, so the array holds a path that no longer exists.
    std::filesystem::remove(gone);

    // The rows are read straight after opening, with no Refill call in this test.
    winMain* window = winMain::Instance();
    const auto rows = Rows(*window->lstMP3());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "one.mp3");
    EXPECT_EQ(rows[0][1], "0:03");
    EXPECT_EQ(rows[0][2], "128");
    EXPECT_NEAR(rows[0][3].toDouble(), 3.0, 0.05);
    EXPECT_EQ((std::vector<QString>{"notes.mp3", "xxx", "xxx", ""}), rows[1]);
    EXPECT_EQ((std::vector<QString>{"gone.mp3", "xxx", "xxx", ""}), rows[2]);
    EXPECT_EQ(rows[3][0], "two.mp3");
    EXPECT_EQ(rows[3][1], "0:02");
    EXPECT_EQ(rows[3][2], "64");
    EXPECT_EQ(window->lblStatus()->text(), "4 items to be stitched.");
}

TEST_F(WinMainFixture, ProgressStepsAndStatusText) {
    winMain* window = winMain::Instance();
    AudioFileReader::OpenMovie = [](const std::filesystem::path&, double& seconds) {
        seconds = 1.0;
        return 0;
    };
    std::vector<int> values;
    std::vector<bool> shownWhileMeasuring;
    // The signal is connected before the refill so that every value the bar takes is recorded.
    QObject::connect(window->pBar(), &QProgressBar::valueChanged, [&](int v) { values.push_back(v); });
    AudioFileReader::OpenMovie = [&](const std::filesystem::path&, double& seconds) {
        shownWhileMeasuring.push_back(!window->pBar()->isHidden());
        seconds = 1.0;
        return 0;
    };
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) Add(File(name));
    Refill(*window);
    // With four files each step adds 100*i/4, giving 25, 50, 75 and 100. The final 0 is the reset
    // after the last file.
    EXPECT_EQ(values, (std::vector<int>{25, 50, 75, 100, 0}));
    EXPECT_EQ(shownWhileMeasuring, (std::vector<bool>(4, true)));
    EXPECT_TRUE(window->pBar()->isHidden());
    EXPECT_EQ(window->lblStatus()->text(), "4 items to be stitched.");

    // Keeping two slots leaves the null slot and a.mp3, so one row. The status keeps "items" even
    // for a count of one.
    Globals::aFolderItems.resize(2);
    window->oldRow = 3;
    Refill(*window);
    EXPECT_EQ(window->lstMP3()->ListCount(), 1);
    EXPECT_EQ(window->lblStatus()->text(), "1 items to be stitched.");
    EXPECT_EQ(window->oldRow, -1);
    // A reader's failure code marks the file; the refill goes on.
    AudioFileReader::OpenMovie = [](const std::filesystem::path& path, double& seconds) {
        seconds = 2.0;
        // Only b.mp3 fails. Its row shows "xxx" and an empty tag even though seconds was set,
        // while a.mp3 keeps the tag "2".
        return path.filename() == "b.mp3" ? -7 : 0;
    };
    Add(File("b.mp3"));
    Refill(*window);
    EXPECT_EQ(window->lstMP3()->Cell(1, 1), "xxx");
    EXPECT_EQ(window->lstMP3()->Cell(1, 2), "xxx");
    EXPECT_EQ(window->lstMP3()->RowTag(1), "");
    EXPECT_EQ(window->lstMP3()->RowTag(0), "2");
}

// Count the yields the refill thread makes; on the stopAtYield-th call the quitting flag is
// raised.
int yieldCalls = 0;
int stopAtYield = 0;
void StoppingYield() {
    if (++yieldCalls == stopAtYield) Globals::m_bQuitting = true;
    // The hook still yields after raising the flag, so the thread keeps running and can see the
    // flag at its next check.
    Thread::YieldCurrent();
}

TEST_F(WinMainFixture, StopFlagBetweenElementsEndsBeforeTheNext) {
    winMain* window = winMain::Instance();
    AudioFileReader::OpenMovie = [](const std::filesystem::path&, double& seconds) {
        seconds = 1.0;
        return 0;
    };
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) Add(File(name));
    yieldCalls = 0;
    stopAtYield = 2;
    // Run installs the threads' own hook; ours goes in before the thread first runs.
    window->ThreadRefillListbox()->Run();
    // The previous hook is kept and put back after the thread ends, so later tests run with the
    // usual hook.
    const YieldHook previous = SetYieldHook(&StoppingYield);
    ASSERT_TRUE(test::WaitUntil([&] { return !window->ThreadRefillListbox()->IsRunning(); }));
    SetYieldHook(previous);
    const auto rows = Rows(*window->lstMP3());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][1], "0:01");
    // Left as they were: the bar visible at its last value, the status from the first refill.
    EXPECT_FALSE(window->pBar()->isHidden());
    // Two of three files were done: 2*100/3 is 66 in integer division.
    EXPECT_EQ(window->pBar()->value(), 66);
    // The status still holds the text from the refill at opening, because the stopped refill never
    // rewrote it.
    EXPECT_EQ(window->lblStatus()->text(), "0 items to be stitched.");
}

// A flag raised during b.mp3's measurement leaves that row with only its name. c.mp3 is never
// added, and oldRow and the status stay as they were.
TEST_F(WinMainFixture, StopFlagDuringAMeasurementLeavesTheRowWithItsNameOnly) {
    winMain* window = winMain::Instance();
    window->oldRow = 5;
    AudioFileReader::OpenMovie = [](const std::filesystem::path& path, double& seconds) {
        seconds = 1.0;
        if (path.filename() == "b.mp3") Globals::m_bQuitting = true;
        return 0;
    };
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) Add(File(name));
    Refill(*window);
    const auto rows = Rows(*window->lstMP3());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ((std::vector<QString>{"b.mp3", "", "", ""}), rows[1]);
    EXPECT_EQ(window->oldRow, 5);
    EXPECT_EQ(window->lblStatus()->text(), "0 items to be stitched.");
}

// Shrinking the array during a.mp3's measurement stops the refill at the new bound, leaving one
// row.
TEST_F(WinMainFixture, ArrayShortenedWhileTheRefillRunsEndsItHarmlessly) {
    winMain* window = winMain::Instance();
    AudioFileReader::OpenMovie = [](const std::filesystem::path& path, double& seconds) {
        seconds = 1.0;
        if (path.filename() == "a.mp3") Globals::aFolderItems.resize(2);
        return 0;
    };
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) Add(File(name));
    Refill(*window);
    EXPECT_EQ(window->lstMP3()->ListCount(), 1);
    // UBound is the last index, so a size of 2 gives 1.
    EXPECT_EQ(Globals::UBound(), 1);
}

TEST_F(WinMainFixture, BoundsComeFromThePrefsFileAndGoBackOnClose) {
    ASSERT_TRUE(PrefsFile::Write(PrefsFile::Location(), 40, 50, 520, 380));
    EXPECT_EQ(PrefsFile::Location(), folders.ConfigHome() / "Korvane Prefs");
    winMain* window = winMain::Instance();
    EXPECT_EQ(window->Left(), 40);
    EXPECT_EQ(window->Top(), 50);
    EXPECT_EQ(window->Width(), 520);
    EXPECT_EQ(window->Height(), 380);

    // 520+30 and 380+20 give the 550 by 400 expected in the saved file.
    window->resize(window->width() + 30, window->height() + 20);
    // The resize is applied asynchronously, so the test waits for Width to report 550 before
    // closing. Otherwise the old size would be saved.
    ASSERT_TRUE(test::WaitUntil([&] { return window->Width() == 550; }));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(Globals::m_bQuitting);
    // Eight bytes hold the four saved values.
    EXPECT_EQ(std::filesystem::file_size(PrefsFile::Location()), 8u);
    const PrefsFile::Bounds saved = PrefsFile::Read(PrefsFile::Location());
    EXPECT_EQ(*saved.left, 40);
    EXPECT_EQ(*saved.top, 50);
    EXPECT_EQ(*saved.width, 550);
    EXPECT_EQ(*saved.height, 400);
    // Closing the last window with automatic quitting on ends the program.
    ASSERT_TRUE(test::WaitUntil([&] { return !quits.empty(); }));
    EXPECT_EQ(quits.front(), 0);
}

// A short file restores only the position. Width and height fall back to the designed 400 by 328.
TEST_F(WinMainFixture, AFourBytePrefsFileRestoresThePositionOnly) {
    std::filesystem::create_directories(folders.ConfigHome());
    test::WriteFileBytes(PrefsFile::Location(), test::Bytes({0x00, 0x21, 0x00, 0x2C}));
    winMain* window = winMain::Instance();
    EXPECT_EQ(window->Left(), 33);
    EXPECT_EQ(window->Top(), 44);
    EXPECT_EQ(window->Width(), 400);
    EXPECT_EQ(window->Height(), 328);
}

// The saved position is used as it is, with no clamp to a visible screen.
TEST_F(WinMainFixture, APositionOutsideEveryScreenIsAppliedAsSaved) {
    ASSERT_TRUE(PrefsFile::Write(PrefsFile::Location(), -3000, -2000, 520, 380));
    winMain* window = winMain::Instance();
    EXPECT_EQ(window->Left(), -3000);
    EXPECT_EQ(window->Top(), -2000);
    EXPECT_EQ(window->Width(), 520);
    EXPECT_EQ(window->Height(), 380);
}

TEST_F(WinMainFixture, EveryToolItemIsReachableAtTheDesignedSize) {
    winMain* window = winMain::Instance();
    ASSERT_EQ(window->Width(), 400);
    Toolbar1* toolbar = window->Toolbar11();
    ASSERT_TRUE(test::WaitUntil([&] { return toolbar->isVisible() && toolbar->width() > 0; }));
    // Past its last item the toolbar would hide the rest behind an overflow button.
    auto* extension = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button");
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(extension->isVisible());
    for (int i = 0; i < toolbar->Count(); ++i) {
        QWidget* widget = toolbar->widgetForAction(toolbar->Item(i)->Action());
        ASSERT_NE(widget, nullptr) << i;
        EXPECT_TRUE(widget->isVisible()) << toolbar->Item(i)->Name().toStdString();
        // Each item's widget must lie wholly inside the toolbar's own rectangle.
        EXPECT_TRUE(toolbar->rect().contains(widget->geometry())) << toolbar->Item(i)->Name().toStdString();
    }
}

}  // namespace
