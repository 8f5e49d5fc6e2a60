// Start-up: the media and system checks, the timers, the About box above the main window,
// documents from the command line and from a second launch (kept during a stitch), the Help
// handlers, and the program without a display.
#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QWindow>

#include "app/app.h"
#include "app/startup.h"
#include "filelist/library_list_box.h"
#include "filelist/win_main.h"
#include "framework/application.h"
#include "framework/beep.h"
#include "framework/bundle.h"
#include "framework/menu.h"
#include "framework/plugin_functions.h"
#include "framework/thread.h"
#include "shell/globals.h"
#include "shell/instance_channel.h"
#include "shell/win_about.h"
#include "shell/win_debug.h"
#include "shell/win_eula.h"
#include "tests/app/startup_fixture.h"
#include "tests/filelist/list_actions.h"
#include "tests/qt_support/qt_test_support.h"

#include <QPlainTextEdit>

namespace {

using test::StartupFixture;

// Runs a stitch on the window's thread that holds it until release is set or the program closes.
void StartHoldingStitch(winMain& window, const bool& release) {
    // The stitch thread runs whatever command is set here. The lambda captures release by
    // reference, so the caller's flag must outlive the thread. It polls every 10 ms and also gives
    // way once Globals::m_bQuitting is set, so a closing program is not held up by it.
    winMain::SetStitchCommand([&release](winMain&) {
        while (!release && !Globals::m_bQuitting) Application::SleepCurrentThread(10);
    });
    // Run starts the thread and returns, so the caller can check IsRunning while the command is
    // still looping.
    window.ThreadStitchTheFiles()->Run();
}

// One row per outcome of the two start-up checks, with the message and page that outcome must
// produce.
struct CheckCase {
    bool media;
    bool system;
    const char* message;  // nullptr: no message, the main window opens
    // Whether App::kMediaComponentPage is opened after the message.
    bool pageOpened;
};

TEST_F(StartupFixture, MediaAndSystemChecksChooseTheWayOn) {
    // The media check decides first. When it fails, its message wins whatever the system check
    // would say. Only when it passes does the system message appear, and only then is the system
    // check asked.
    const CheckCase cases[] = {
        {false, false, "I'm sorry, but FFmpeg's libavformat is required before you may use Korvane.", true},
        {false, true, "I'm sorry, but FFmpeg's libavformat is required before you may use Korvane.", true},
        {true, false, "I'm sorry, a supported Linux system is required for Korvane to run.", false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.message);
        // The fixture is built once for the whole loop, so each case first resets the shared
        // state: the quitting flag, the quit timer, the dialogs seen, the URLs opened and the
        // quits recorded.
        Globals::m_bQuitting = false;
        Globals::g_TmrQuit.reset();
        answerer.seen.clear();
        opened.opened.clear();
        quits.clear();
        int systemAsked = 0;
        // Both checks capture the current row by reference. The fixture's destructor clears them.
        PluginFunctions::SetMediaComponentCheck([&] { return c.media; });
        PluginFunctions::SetSupportedSystemCheck([&] {
            ++systemAsked;
            return c.system;
        });
        Startup::RaiseStartEvents({});
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].text, c.message);
        // Traced: row {true, false} asks the system check once, giving 1. Both rows with media
        // false never reach it, giving 0.
        EXPECT_EQ(systemAsked, c.media ? 1 : 0);
        ASSERT_EQ(opened.opened.size(), c.pageOpened ? 1u : 0u);
        if (c.pageOpened) {
            EXPECT_EQ(opened.opened[0].toString(), App::kMediaComponentPage);
        }
        // Every failing row ends the same way. The quitting flag is set, the quit timer is made,
        // the main window's timer stays off, and no main window appears.
        EXPECT_TRUE(Globals::m_bQuitting);
        // The automatic update check ran all the same (its marker is made on the first run).
        EXPECT_TRUE(std::filesystem::exists(Support() / "KR2xUpdateCheck"));
        EXPECT_EQ(agreementShown, 0);
        // AutoQuit stays off on this path. It is turned on only once the main window has opened.
        EXPECT_FALSE(Application::AutoQuit());
        ASSERT_NE(Globals::g_TmrQuit, nullptr);
        EXPECT_EQ(App::Instance()->ourTimer->Mode(), Timer::ModeOff);
        // The quit comes later, through g_TmrQuit, so the test waits for the fixture's quit
        // handler to record code 0.
        ASSERT_TRUE(test::WaitUntil([&] { return !quits.empty(); }));
        EXPECT_EQ(quits, std::vector<int>{0});
        EXPECT_EQ(winMain::Existing(), nullptr);
    }
}

// Without the marker the agreement is shown even though the media check fails, and the failure
// message and the quit still follow.
TEST_F(StartupFixture, MediaComponentMissingStillAsksForTheAgreement) {
    std::filesystem::remove(Support() / "KR2xAgreed");
    PluginFunctions::SetMediaComponentCheck([] { return false; });
    Startup::RaiseStartEvents({});
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(agreementShown, 1);
    ASSERT_NE(Globals::g_TmrQuit, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return !quits.empty(); }));
    EXPECT_EQ(winMain::Existing(), nullptr);
}

// With decline set, the fixture's answerer presses Disagree. No marker is written, the timer never
// starts and the program quits.
TEST_F(StartupFixture, DecliningTheAgreementQuits) {
    std::filesystem::remove(Support() / "KR2xAgreed");
    decline = true;
    Startup::RaiseStartEvents({});
    EXPECT_EQ(agreementShown, 1);
    EXPECT_TRUE(Globals::m_bQuitting);
    EXPECT_FALSE(std::filesystem::exists(Support() / "KR2xAgreed"));
    ASSERT_NE(Globals::g_TmrQuit, nullptr);
    EXPECT_EQ(App::Instance()->ourTimer->Mode(), Timer::ModeOff);
    ASSERT_TRUE(test::WaitUntil([&] { return !quits.empty(); }));
    EXPECT_EQ(winMain::Existing(), nullptr);
}

// Agreeing writes the marker and opens the About box. The single-shot timer then opens the main
// window, and no quit is recorded.
TEST_F(StartupFixture, AgreeingWritesTheMarkerAndTheMainWindowFollows) {
    std::filesystem::remove(Support() / "KR2xAgreed");
    Startup::RaiseStartEvents({});
    EXPECT_EQ(agreementShown, 1);
    EXPECT_TRUE(std::filesystem::exists(Support() / "KR2xAgreed"));
    EXPECT_NE(winAbout::Existing(), nullptr);
    EXPECT_FALSE(Globals::m_bQuitting);
    EXPECT_EQ(App::Instance()->ourTimer->Mode(), Timer::ModeSingle);
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); }));
    EXPECT_TRUE(quits.empty());
    // The About box that the agreement opened stays above the main window.
    winAbout* about = winAbout::Existing();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // Both the widget parent and the native transient parent must be the main window, or the
    // window system may stack the About box below it.
    EXPECT_EQ(about->parentWidget(), winMain::Existing());
    EXPECT_EQ(about->windowHandle()->transientParent(), winMain::Existing()->windowHandle());
}

// The fixture has already written the agreement marker and both checks keep their defaults.
// Start-up therefore shows nothing, makes no quit timer, and only arms a single-shot timer of 1000
// ms.
TEST_F(StartupFixture, NoMessageAndTheMainWindowOpensOneSecondLater) {
    Startup::RaiseStartEvents({});
    EXPECT_TRUE(answerer.seen.empty());
    EXPECT_EQ(agreementShown, 0);
    EXPECT_TRUE(opened.opened.empty());
    EXPECT_FALSE(Globals::m_bQuitting);
    EXPECT_EQ(Globals::g_TmrQuit, nullptr);
    custTimer* timer = App::Instance()->ourTimer.get();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Period(), 1000);
    EXPECT_EQ(timer->Mode(), Timer::ModeSingle);
    EXPECT_EQ(winMain::Existing(), nullptr);
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); }));
    // AutoQuit is switched on once the window shows, and the single-shot timer reports itself off
    // after firing.
    EXPECT_TRUE(Application::AutoQuit());
    EXPECT_EQ(timer->Mode(), Timer::ModeOff);
    EXPECT_TRUE(quits.empty());
}

// Arguments keep their order: b, the folder, a, c give b, a, c, and the folder is skipped. Slot 0
// of aFolderItems is the fixture's null placeholder, which ListedNames skips.
TEST_F(StartupFixture, DocumentsFromTheCommandLineAreListedInOrderAndFoldersIgnored) {
    const auto folder = files / "a folder";
    std::filesystem::create_directories(folder);
    Startup::RaiseStartEvents({Q(File("b.mp3")), Q(folder), Q(File("a.mp3")), Q(File("c.mp3"))});
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"b.mp3", "a.mp3", "c.mp3"}));
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); }));
    LibraryListBox* list = winMain::Existing()->lstMP3();
    ASSERT_EQ(list->ListCount(), 3);
    EXPECT_EQ(list->Cell(0, 0), "b.mp3");
    EXPECT_EQ(list->Cell(1, 0), "a.mp3");
    EXPECT_EQ(list->Cell(2, 0), "c.mp3");
    // File writes text rather than audio, so this column reads "xxx".
    EXPECT_EQ(list->Cell(0, 1), "xxx");
}

TEST_F(StartupFixture, ADocumentAfterTheWindowOpenedIsDroppedOnTheList) {
    Startup::RaiseStartEvents({Q(File("a.mp3"))});
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); }));
    winMain* window = winMain::Existing();
    // Listed at once, by a refill.
    App::Instance()->Event_OpenDocument(FolderItem(File("b.mp3")));
    // The new file is appended and the list is refilled in the background, so the test polls until
    // the second row appears.
    ASSERT_TRUE(test::WaitUntil([&] { return window->lstMP3()->ListCount() == 2; }));
    EXPECT_EQ(window->lstMP3()->Cell(1, 0), "b.mp3");
}

// Three sources meet one running stitch. A mouse drop is refused with a beep. Files from a second
// launch and from an OpenDocument event are kept aside, then appended in arrival order once the
// stitch ends.
TEST_F(StartupFixture, FilesHandedOverDuringAStitchAreListedWhenItEndsWhileDropsAreRefused) {
    SetBeepHandler([this] { ++beeps; });
    InstanceChannel channel;
    ASSERT_TRUE(channel.Listen());
    Startup::ConnectInstanceChannel(channel);
    Startup::RaiseStartEvents({Q(File("a.mp3"))});
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); }));
    winMain* window = winMain::Existing();
    // releaseStitch is a fixture member, so the reference the thread holds stays valid for the
    // whole test.
    StartHoldingStitch(*window, releaseStitch);
    ASSERT_TRUE(window->ThreadStitchTheFiles()->IsRunning());

    // The stitch joins only the files it shows: a mouse drop is refused.
    ASSERT_TRUE(test::DropUrls(*window->lstMP3(), {QUrl::fromLocalFile(Q(File("dropped.mp3")))}));
    // The beep handler counts refusals. beeps is still 1 at the end, which shows the later files
    // were not refused.
    ASSERT_TRUE(test::WaitUntil([&] { return beeps == 1; }));

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the second process run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(KORVANE_PROGRAM, {Q(File("c.mp3")), Q(File("b.mp3"))});
    ASSERT_TRUE(test::WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    App::Instance()->Event_OpenDocument(FolderItem(File("d.mp3")));
    // While the stitch holds, nothing kept has reached aFolderItems or the list.
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"a.mp3"});
    EXPECT_EQ(window->lstMP3()->ListCount(), 1);

    // Releasing the stitch appends the kept files and starts a refill, so the test waits for both
    // threads to stop.
    releaseStitch = true;
    ASSERT_TRUE(test::WaitUntil([&] {
        return !window->ThreadStitchTheFiles()->IsRunning() && !window->ThreadRefillListbox()->IsRunning();
    }));
    // a comes from the command line, then c and b in the second launch's argument order, then d
    // from the event.
    const std::vector<std::string> listed{"a.mp3", "c.mp3", "b.mp3", "d.mp3"};
    EXPECT_EQ(ListedNames(), listed);
    ASSERT_EQ(window->lstMP3()->ListCount(), 4);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(window->lstMP3()->Cell(row, 0).toStdString(), listed[row]);
    EXPECT_EQ(beeps, 1);
}

// Closing the window while files are kept ends the held stitch. The kept b is discarded and no
// refill starts.
TEST_F(StartupFixture, FilesKeptDuringAStitchAreDroppedWhenTheProgramCloses) {
    Startup::RaiseStartEvents({Q(File("a.mp3"))});
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); }));
    winMain* window = winMain::Existing();
    StartHoldingStitch(*window, releaseStitch);
    App::Instance()->Event_OpenDocument(FolderItem(File("b.mp3")));
    window->close();
    ASSERT_TRUE(test::WaitUntil([&] { return !window->ThreadStitchTheFiles()->IsRunning(); }));
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"a.mp3"});
    EXPECT_FALSE(window->ThreadRefillListbox()->IsRunning());
}

// Duplicates are not merged; each occurrence takes its own slot and row.
TEST_F(StartupFixture, TheSameDocumentOpenedTwiceIsListedTwice) {
    const QString path = Q(File("twice.mp3"));
    Startup::RaiseStartEvents({path, path});
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"twice.mp3", "twice.mp3"}));
    // The window exists while its Open event still measures the files.
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->lstMP3()->ListCount() == 2; }));
    LibraryListBox* list = winMain::Existing()->lstMP3();
    ASSERT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->Cell(0, 0), "twice.mp3");
    EXPECT_EQ(list->Cell(1, 0), "twice.mp3");
}

// Each document restarts the 1000 ms timer. The document arrives 600 ms in, so at 1100 ms the
// first deadline has passed but the restarted one, near 1600 ms, has not.
TEST_F(StartupFixture, EachDocumentPostponesTheMainWindow) {
    Startup::RaiseStartEvents({});
    Application::SleepCurrentThread(600);
    ASSERT_EQ(winMain::Existing(), nullptr);
    App::Instance()->Event_OpenDocument(FolderItem(File("late.mp3")));
    // Past the first deadline, before the restarted one.
    Application::SleepCurrentThread(500);
    EXPECT_EQ(winMain::Existing(), nullptr);
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->lstMP3()->ListCount() > 0; }));
    EXPECT_EQ(winMain::Existing()->lstMP3()->Cell(0, 0), "late.mp3");
}

// Before RaiseStartEvents there is no ourTimer. The document is still appended, but restarting the
// missing timer raises, and that is written to the debug log.
TEST_F(StartupFixture, ADocumentBeforeTheTimerExistsIsAppendedAndTheFailureReported) {
    App::Instance()->Event_OpenDocument(FolderItem(File("early.mp3")));
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"early.mp3"});
    ASSERT_NE(winDebug::Existing(), nullptr);
    EXPECT_TRUE(winDebug::Existing()->txtLog()->toPlainText().contains(
        "A NilObjectException was raised in App.Events.OpenDocument"));
}

// The log that a failure at start-up opened stays above the main window once that shows, where it
// stands.
TEST_F(StartupFixture, TheLogOfAStartUpFailureStaysAboveTheMainWindow) {
    // An earlier test's log, closed, goes once deferred deletions run.
    ASSERT_TRUE(test::WaitUntil([] { return winDebug::Existing() == nullptr; }));
    // This early failure opens the log as a top-level window with no parent.
    App::Instance()->Event_OpenDocument(FolderItem(File("early.mp3")));
    winDebug* log = winDebug::Existing();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->parentWidget(), nullptr);
    // The position is recorded so the test can check that reparenting under the main window does
    // not move the log.
    const QPoint position = log->pos();
    Startup::RaiseStartEvents({});
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); }));
    ASSERT_EQ(winDebug::Existing(), log);
    EXPECT_TRUE(log->isVisible());
    EXPECT_EQ(log->parentWidget(), winMain::Existing());
    EXPECT_EQ(log->windowHandle()->transientParent(), winMain::Existing()->windowHandle());
    EXPECT_EQ(log->pos(), position);
}

// A regular file stands where the application-support folder must be: the automatic update
// check cannot make its marker, and the Open event ends there.
TEST_F(StartupFixture, AnExceptionInTheOpenEventStallsUntilTheLogIsClosed) {
    // Replacing the support folder with a regular file makes the update-check marker impossible to
    // write. The Open event stops there, before the agreement, the timer, the quit timer and
    // AutoQuit.
    std::filesystem::remove_all(Support());
    test::WriteFileBytes(Support(), "not a folder");
    Startup::RaiseStartEvents({});
    ASSERT_NE(winDebug::Existing(), nullptr);
    EXPECT_TRUE(winDebug::Existing()->txtLog()->toPlainText().contains(
        "A NilObjectException was raised in App.Events.Open\n"));
    EXPECT_EQ(agreementShown, 0);
    EXPECT_EQ(App::Instance()->ourTimer, nullptr);
    EXPECT_EQ(Globals::g_TmrQuit, nullptr);
    EXPECT_FALSE(Application::AutoQuit());
    // Sleeping past the 1000 ms deadline shows that nothing opens the main window and nothing
    // quits.
    Application::SleepCurrentThread(1100);
    EXPECT_EQ(winMain::Existing(), nullptr);
    EXPECT_TRUE(quits.empty());

    // A document is still appended; restarting the missing timer is reported.
    App::Instance()->Event_OpenDocument(FolderItem(File("late.mp3")));
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"late.mp3"});
    EXPECT_TRUE(winDebug::Existing()->txtLog()->toPlainText().contains(
        "A NilObjectException was raised in App.Events.OpenDocument"));

    // No window is left to reach the program once the log is closed: it ends.
    winDebug::Existing()->btnClose()->click();
    ASSERT_TRUE(test::WaitUntil([&] { return !quits.empty(); }));
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_EQ(winMain::Existing(), nullptr);
}

TEST_F(StartupFixture, CheckForUpdateRunsOnRequestAndReportsWhatItRaises) {
    // On request the check always runs and renews its marker (no server: it then ends silently).
    test::WriteFileBytes(Support() / "KR2xUpdateCheck", "old");
    // The action returns false. The old marker contents are replaced by "UpdateCheck", and nothing
    // is shown.
    EXPECT_FALSE(App::Instance()->_HelpCheckforupdate_Action());
    EXPECT_EQ(test::ReadFileBytes(Support() / "KR2xUpdateCheck"), "UpdateCheck");
    EXPECT_TRUE(answerer.seen.empty());
    EXPECT_EQ(winDebug::Existing(), nullptr);

    // The same regular-file trick makes the handler raise. The failure goes to the log under the
    // handler's own name and does not quit the program.
    std::filesystem::remove_all(Support());
    test::WriteFileBytes(Support(), "not a folder");
    EXPECT_FALSE(App::Instance()->_HelpCheckforupdate_Action());
    ASSERT_NE(winDebug::Existing(), nullptr);
    EXPECT_TRUE(winDebug::Existing()->txtLog()->toPlainText().contains(
        "A NilObjectException was raised in App.MenuHandlers.HelpCheckforupdate\n"));
    EXPECT_TRUE(quits.empty());
}

TEST_F(StartupFixture, ASecondLaunchHandsItsFilesToTheRunningProgram) {
    InstanceChannel channel;  // in the temporary runtime folder, where the second launch looks too
    ASSERT_TRUE(channel.Listen());
    Startup::ConnectInstanceChannel(channel);
    Startup::RaiseStartEvents({});

    const auto folder = files / "albums";
    std::filesystem::create_directories(folder);
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(Q(files.Path()));
    // Called only to write two.mp3 into files; the returned path is not needed.
    File("two.mp3");
    // A relative name is taken from the second launch's working folder.
    second.start(KORVANE_PROGRAM, {"two.mp3", "albums", Q(File("one.mp3"))});
    ASSERT_TRUE(test::WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // UBound of 2 means two entries after the placeholder: the folder was dropped.
    ASSERT_TRUE(test::WaitUntil([&] { return Globals::UBound() == 2; }));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"two.mp3", "one.mp3"}));
    // The relative name was resolved against the second launch's working folder, not this
    // process's.
    EXPECT_EQ(Globals::aFolderItems[1]->Path(), files / "two.mp3");
    // The window opens with both (it exists while its Open event still measures them).
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->lstMP3()->ListCount() == 2; }));
}

TEST_F(StartupFixture, ReadDocumentationFollowsTheBundle) {
    // Event_EnableMenuItems recomputes the item's Enabled state from the bundle as it is now.
    MenuItem* item = HelpReadDocumentation();
    ASSERT_NE(item, nullptr);
    App::Instance()->Event_EnableMenuItems();
    EXPECT_TRUE(item->Enabled());
    item->Invoke();
    ASSERT_EQ(opened.opened.size(), 1u);
    EXPECT_EQ(opened.opened[0], QUrl::fromLocalFile(Q(bundle.Resources() / "Help/help.html")));

    // Help folder without its page: enabled, and choosing it does nothing.
    std::filesystem::remove(bundle.Resources() / "Help/help.html");
    opened.opened.clear();
    App::Instance()->Event_EnableMenuItems();
    EXPECT_TRUE(item->Enabled());
    // The action returns false and opens nothing when help.html is missing.
    EXPECT_FALSE(App::Instance()->_HelpReadDocumentation_Action());
    EXPECT_TRUE(opened.opened.empty());

    // Only when the whole Help folder is gone does the item turn disabled.
    std::filesystem::remove_all(bundle.Resources() / "Help");
    App::Instance()->Event_EnableMenuItems();
    EXPECT_FALSE(item->Enabled());
}

// A bundle named Joiner.app, with its Help page present, still leaves the item disabled, so the
// check depends on the bundle's name as well as its contents.
TEST_F(StartupFixture, ABundleUnderAnotherNameHasReadDocumentationDisabled) {
    test::TempDir other;
    const auto resources = other / "Joiner.app/Contents/Resources";
    std::filesystem::create_directories(resources / "Help");
    std::filesystem::create_directories(other / "Joiner.app/Contents/MacOS");
    test::WriteFileBytes(resources / "Help/help.html", "<html></html>");
    Bundle::SetExecutableFileForTesting(other / "Joiner.app/Contents/MacOS/korvane");
    App::Instance()->Event_EnableMenuItems();
    EXPECT_FALSE(HelpReadDocumentation()->Enabled());
    // The action follows the running executable all the same.
    App::Instance()->_HelpReadDocumentation_Action();
    EXPECT_EQ(opened.opened.size(), 1u);
    // The executable is reset so later tests see the default bundle again.
    Bundle::SetExecutableFileForTesting({});
}

TEST(Program, WithoutADisplayItSaysSoAndFails) {
    // DISPLAY unset, or naming a display that cannot be opened (where Qt itself would abort).
    for (const char* display : {"", ":99999", "127.0.0.1:99999.0"}) {
        SCOPED_TRACE(display);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three are removed so that only this row's DISPLAY, if any, decides the outcome, and
        // Qt cannot fall back to an offscreen platform.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        if (*display != '\0') env.insert("DISPLAY", display);
        program.setProcessEnvironment(env);
        program.start(KORVANE_PROGRAM, {});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        // The program ends normally with exit code 1, after writing its reason to standard error.
        EXPECT_EQ(program.exitCode(), 1);
        const QByteArray error = program.readAllStandardError();
        EXPECT_TRUE(error.startsWith("Korvane needs a graphical desktop session, but ")) << error.toStdString();
        // Traced: "" gives the neither-is-set text; ":99999" gives the X display ":99999"
        // (DISPLAY) cannot be opened.
        const QByteArray why = *display == '\0' ? QByteArray("neither DISPLAY nor WAYLAND_DISPLAY is set")
                                                 : "the X display \"" + QByteArray(display) + "\" (DISPLAY) cannot be opened";
        EXPECT_TRUE(error.contains(why)) << error.toStdString();
    }
}

// Four copies are started together against the same user folders. Exactly one must stay running,
// and the other three must end normally with code 0.
TEST(Program, CopiesStartedTogetherLeaveOneRunning) {
    test::UserFolders folders;
    test::TempDir files;
    std::filesystem::create_directories(folders.DataHome() / "Quorvex");
    // The marker is written in advance so no copy stops at the agreement window.
    test::WriteFileBytes(folders.DataHome() / "Quorvex/KR2xAgreed", "Agreed\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("KORVANE_SERVER");
    constexpr int kCopies = 4;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->setProcessEnvironment(env);
    }
    for (int i = 0; i < kCopies; ++i) {
        const auto file = files / ("copy" + std::to_string(i) + ".mp3");
        // Each copy is given its own file to open.
        test::WriteFileBytes(file, "not audio\n");
        copies[static_cast<std::size_t>(i)]->start(KORVANE_PROGRAM, {QString::fromStdString(file.string())});
    }
    const auto ended = [&] {
        return static_cast<int>(std::count_if(copies.begin(), copies.end(),
                                              [](const auto& copy) { return copy->state() == QProcess::NotRunning; }));
    };
    // The test waits until at least three copies have ended.
    EXPECT_TRUE(test::WaitUntil([&] { return ended() >= kCopies - 1; }, 60000));
    // The running copy stays.
    Application::SleepCurrentThread(500);
    EXPECT_EQ(ended(), kCopies - 1);
    for (const auto& copy : copies) {
        if (copy->state() != QProcess::NotRunning) {
            // The surviving copy is killed so it does not outlive the test.
            copy->kill();
            copy->waitForFinished(10000);
            continue;
        }
        EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy->exitCode(), 0) << copy->readAllStandardError().toStdString();
    }
}

}  // namespace
