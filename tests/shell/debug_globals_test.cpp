// Exception reports: headlines per class, demangled stacks, the crash-log post received by a
// server on 127.0.0.1, and the message log's entries, window and place over the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include "framework/application.h"
#include "runtime/exception_report_hook.h"
#include "runtime/runtime_exception.h"
#include "shell/debug_globals.h"
#include "shell/win_debug.h"
#include "tests/qt_support/local_http_server.h"
#include "tests/qt_support/qt_test_support.h"

// Outside the anonymous namespace so that its frame has a symbol name.
[[gnu::noinline]] void RaiseFromNamedFunction() { throw OutOfBoundsException(); }

namespace {

// It adds nothing to its base, and its row in the headline table expects the NilObjectException
// headline, so a subclass is reported under the listed class it derives from.
class DerivedNil : public NilObjectException {};
// Although ClassName() gives its own name, its row expects the unknown-exception headline, so a
// class name outside the listed classes earns no headline of its own.
class IOException : public RuntimeException {
public:
    const char* ClassName() const override { return "IOException"; }
};

// Every test in this fixture starts with no log window, no server address and a quit handler that
// does nothing; the destructor closes the log again and clears the test clock and the quit
// handler.
struct LogFixture : ::testing::Test {
    // Closing the last window may end the program: record quits instead, so later tests in the
    // same process still get working event loops.
    LogFixture() {
        Application::SetQuitHandler([](int) {});
        // Without this variable no report is posted; only the crash-report test sets it, and it
        // removes it again straight after its report.
        qunsetenv("KORVANE_SERVER");
        // A window left open by an earlier test would otherwise receive this test's entries ahead
        // of its own text.
        CloseLog();
    }
    ~LogFixture() override {
        CloseLog();
        // Clears any clock a test installed, so stamps in later tests do not come from it.
        winDebug::SetClockForTesting({});
        Application::SetQuitHandler({});
    }
    static void CloseLog() {
        if (winDebug* log = winDebug::Existing()) log->close();
        // The window can outlive close() until its events have run, so this waits until Existing()
        // reports none; otherwise the next entry could land in the old window.
        test::WaitUntil([] { return winDebug::Existing() == nullptr; });
    }
    // Gives an empty string when no window exists, so a missing log makes a comparison fail
    // instead of dereferencing null.
    static QString LogText() { return winDebug::Existing() ? winDebug::Existing()->txtLog()->toPlainText() : QString(); }
};

// The report the routine must build for e: headline + line end + "Stack:" + line end + frames.
std::string Expected(const std::string& headline, const RuntimeException& e) {
    // Builds the text with the same formatting and stack routines the report uses, over the frames
    // the caught exception itself carries.
    return DebugGlobals::ReportText(headline, DebugGlobals::GetErrorStack(e));
}

template <typename E>
std::string ReportOf(const std::string& location) {
    try {
        // Thrown and caught here, so the report receives a genuinely caught exception.
        throw E();
    } catch (const RuntimeException& e) {
        DebugGlobals::ExceptionReport(e, location);
        // Each entry begins with a stamp such as "2024-03-05 07:08:09: "; section(": ", 1) keeps
        // everything after the first ": ", and the time part contains no ": ". Example:
        // "2024-03-05 07:08:09: A X was raised" gives "A X was raised".
        return LogFixture::LogText().section(": ", 1).toStdString();
    }
}

TEST_F(LogFixture, HeadlinePerExceptionClass) {
    struct Row {
        std::string (*report)(const std::string&);
        const char* headline;
    };
    const Row rows[] = {
        {&ReportOf<TypeMismatchException>, "A TypeMismatchExcption was raised in "},
        {&ReportOf<NilObjectException>, "A NilObjectException was raised in "},
        {&ReportOf<IllegalCastException>, "An IllegaCastException was raised in "},
        {&ReportOf<OutOfBoundsException>, "An OutOfBoundsException was raised in "},
        {&ReportOf<StackOverflowException>, "A StackOverflowException was raised in "},
        {&ReportOf<OutOfMemoryException>, "An OutOfMemoryException was raised in "},
        {&ReportOf<InvalidParentException>, "An InvalidParentException was raised in "},
        {&ReportOf<KeyNotFoundException>, "A KeyNotFoundException was raised in "},
        {&ReportOf<NoOpenTransportException>, "A NoOpenTransportException was raised in "},
        {&ReportOf<UnsupportedFormatException>, "A UnsupportedFormatException was raised in "},
        {&ReportOf<DerivedNil>, "A NilObjectException was raised in "},
        {&ReportOf<IOException>, "An unknown exception was raised in "},
        {&ReportOf<RuntimeException>, "An unknown exception was raised in "},
    };
    for (const auto& row : rows) {
        // Each row needs a fresh window, because LogText would otherwise return the first row's
        // entry followed by all the later ones.
        CloseLog();
        const std::string report = row.report("winMain.Events.Open");
        // Example: the OutOfBoundsException row expects "An OutOfBoundsException was raised in
        // winMain.Events.Open\nStack:\n" at the start.
        const std::string expectedStart = std::string(row.headline) + "winMain.Events.Open\nStack:\n";
        EXPECT_EQ(report.substr(0, expectedStart.size()), expectedStart) << row.headline;
        // A report longer than this prefix shows that at least one frame follows "Stack:".
        EXPECT_GT(report.size(), expectedStart.size()) << "the stack has frames";
    }
}

TEST_F(LogFixture, WholeReportText) {
    try {
        throw KeyNotFoundException();
    } catch (const RuntimeException& e) {
        DebugGlobals::ExceptionReport(e, "App.Events.Open");
        EXPECT_EQ(LogText().section(": ", 1).toStdString(),
                  Expected("A KeyNotFoundException was raised in App.Events.Open", e));
    }
}

TEST_F(LogFixture, EndExceptionHasAnEmptyHeadline) {
    const std::string report = ReportOf<EndException>("App.Events.Open");
    // The report opens directly with the line end before "Stack:", so the headline is empty and
    // the location is left out altogether.
    EXPECT_EQ(report.substr(0, 7), "\nStack:");
    EXPECT_EQ(report.find("App.Events.Open"), std::string::npos);
}

// Reports passed as exception_ptr: std::bad_alloc is given the OutOfMemoryException headline,
// other standard or non-class exceptions get the unknown headline, and a RuntimeException inside
// the pointer keeps its class headline.
TEST_F(LogFixture, ExceptionsOfOtherKindsAreReportedToo) {
    struct Row {
        std::exception_ptr exception;
        const char* headline;
    };
    const Row rows[] = {
        {std::make_exception_ptr(std::bad_alloc()), "An OutOfMemoryException was raised in X.Methods.Y\nStack:\n"},
        {std::make_exception_ptr(std::filesystem::filesystem_error("gone", std::error_code())),
         "An unknown exception was raised in X.Methods.Y\nStack:\n"},
        {std::make_exception_ptr(42), "An unknown exception was raised in X.Methods.Y\nStack:\n"},
        {std::make_exception_ptr(NilObjectException()), "A NilObjectException was raised in X.Methods.Y\nStack:\n"},
    };
    for (const auto& row : rows) {
        CloseLog();
        DebugGlobals::ExceptionReport(row.exception, "X.Methods.Y");
        const std::string report = LogText().section(": ", 1).toStdString();
        EXPECT_EQ(report.substr(0, std::string(row.headline).size()), row.headline);
        // The stack where it was caught, inside the report routine.
        if (row.exception != rows[3].exception) {
            EXPECT_NE(report.find("DebugGlobals::ExceptionReport("), std::string::npos) << row.headline;
        }
    }
}

TEST_F(LogFixture, RunTimeReportHookReachesTheReport) {
    // ReportException from the runtime reaches the report only through the hook that
    // InstallReportHook sets.
    DebugGlobals::InstallReportHook();
    ReportException(KeyNotFoundException(), "AudioFileReader.Methods.Read");
    // The hook is removed at once, so no later test routes its reports through it.
    SetExceptionReportHook(nullptr);
    EXPECT_TRUE(LogText().section(": ", 1).startsWith(
        "A KeyNotFoundException was raised in AudioFileReader.Methods.Read\nStack:\n"));
}

TEST(ReportTextTest, EmptyStackEndsWithStackAndOneLineEnd) {
    // An empty stack still leaves one line end after "Stack:", while frames are joined by line
    // ends with none after the last one.
    EXPECT_EQ(DebugGlobals::ReportText("H", {}), "H\nStack:\n");
    EXPECT_EQ(DebugGlobals::ReportText("H", {"a", "b"}), "H\nStack:\na\nb");
}

TEST(DemangleTest, OnlyAWholeMangledSymbolIsDemangled) {
    // Only a string that is wholly a mangled name demangles; a leading space, an offset suffix, a
    // plain name, a library path or an empty string each give "", which callers read as keeping
    // the raw frame.
    EXPECT_EQ(DebugGlobals::CPPDemangle("_ZN7winMain8AddAFileEv"), "winMain::AddAFile()");
    EXPECT_EQ(DebugGlobals::CPPDemangle("_Z3fooi"), "foo(int)");
    EXPECT_EQ(DebugGlobals::CPPDemangle("main"), "");
    EXPECT_EQ(DebugGlobals::CPPDemangle(" _Z3fooi"), "");
    EXPECT_EQ(DebugGlobals::CPPDemangle("_Z3fooi+0x12"), "");
    EXPECT_EQ(DebugGlobals::CPPDemangle("/usr/lib/libc.so.6+0x2724a"), "");
    EXPECT_EQ(DebugGlobals::CPPDemangle(""), "");
}

// Optimised builds name frames of split-off parts and of anonymous namespaces like these.
TEST(DemangleTest, ClonesAndLocalFunctionsDemangle) {
    // The .cold and .isra.0 suffixes are shown as "[clone ...]", and _GLOBAL__N_1 is shown as
    // "(anonymous namespace)".
    EXPECT_EQ(DebugGlobals::CPPDemangle("_ZN12DebugGlobals15ExceptionReportERKSt9exception.cold"),
              "DebugGlobals::ExceptionReport(std::exception const&) [clone .cold]");
    EXPECT_EQ(DebugGlobals::CPPDemangle("_Z3fooi.isra.0"), "foo(int) [clone .isra.0]");
    EXPECT_EQ(DebugGlobals::CPPDemangle("_ZN12_GLOBAL__N_16ReportEv"), "(anonymous namespace)::Report()");
    EXPECT_EQ(DebugGlobals::CPPDemangle("_ZN12_GLOBAL__N_16ReportEv.cold"),
              "(anonymous namespace)::Report() [clone .cold]");
}

TEST(DemangleTest, StackFramesAreDemangledWhereTheyDemangle) {
    try {
        // The function is noinline and lies outside the anonymous namespace, so its own frame
        // appears in the stack under a name that demangles.
        RaiseFromNamedFunction();
    } catch (const RuntimeException& e) {
        const auto frames = DebugGlobals::GetErrorStack(e);
        // GetErrorStack maps the stack frame for frame, neither dropping nor adding any.
        ASSERT_EQ(frames.size(), e.Stack().size());
        bool found = false;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::string demangled = DebugGlobals::CPPDemangle(e.Stack()[i]);
            // Each frame is shown in demangled form where CPPDemangle succeeds and as its raw text
            // where it returns empty.
            EXPECT_EQ(frames[i], demangled.empty() ? e.Stack()[i] : demangled);
            if (frames[i].find("RaiseFromNamedFunction()") != std::string::npos) found = true;
        }
        EXPECT_TRUE(found);
    }
}

TEST(VersionTextTest, StageWords) {
    // The fifth argument picks the stage word: 0 Development, 1 Alpha, 2 Beta, 3 Final; a code
    // outside these, such as 7, adds no parentheses at all.
    EXPECT_EQ(DebugGlobals::VersionText(1, 0, 0, 0, 3), "1.0.0.0(Final)");
    EXPECT_EQ(DebugGlobals::VersionText(2, 0, 1, 3, 3), "2.0.1.3(Final)");
    EXPECT_EQ(DebugGlobals::VersionText(1, 2, 3, 4, 0), "1.2.3.4(Development)");
    EXPECT_EQ(DebugGlobals::VersionText(1, 2, 3, 4, 1), "1.2.3.4(Alpha)");
    EXPECT_EQ(DebugGlobals::VersionText(1, 2, 3, 4, 2), "1.2.3.4(Beta)");
    EXPECT_EQ(DebugGlobals::VersionText(1, 0, 0, 0, 7), "1.0.0.0");
}

// Splits a urlencoded body into its pairs, decoded.
std::vector<std::pair<std::string, std::string>> ParseForm(QByteArray body) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (QByteArray pair : body.split('&')) {
        // Plus signs become spaces before percent-decoding, so an encoded "%2B" still decodes to
        // "+" and is not turned into a space.
        pair.replace('+', ' ');
        const qsizetype eq = pair.indexOf('=');
        fields.emplace_back(QByteArray::fromPercentEncoding(pair.left(eq)).toStdString(),
                            QByteArray::fromPercentEncoding(pair.mid(eq + 1)).toStdString());
    }
    return fields;
}

TEST_F(LogFixture, CrashReportIsPostedAsAForm) {
    test::LocalHttpServer server;
    // Points reports at the local server; the post leaves asynchronously, which is why the test
    // waits for the request after unsetting the variable.
    qputenv("KORVANE_SERVER", server.BaseUrl().toUtf8());
    std::string expectedReport;
    try {
        throw NilObjectException();
    } catch (const RuntimeException& e) {
        DebugGlobals::ExceptionReport(e, "winMain.Methods.AddAFile");
        expectedReport = Expected("A NilObjectException was raised in winMain.Methods.AddAFile", e);
    }
    qunsetenv("KORVANE_SERVER");
    // Exactly one request must arrive, so the single report is posted once.
    ASSERT_TRUE(test::WaitUntil([&] { return server.requests.size() == 1; }));
    const auto& request = server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/clientcrashlog.php");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
    const auto fields = ParseForm(request.body);
    // The expected version is built with the same VersionText call over the Application's own
    // numbers.
    const std::string version =
        DebugGlobals::VersionText(Application::MajorVersion(), Application::MinorVersion(), Application::BugVersion(),
                                  Application::NonReleaseVersion(), Application::StageCode());
    // The fields must come in this order: app, version, stack.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], std::make_pair(std::string("app"), std::string("shell_tests")));
    EXPECT_EQ(fields[1], std::make_pair(std::string("version"), version));
    EXPECT_EQ(fields[2], std::make_pair(std::string("stack"), expectedReport));
    // Posted and logged alike.
    EXPECT_EQ(LogText().section(": ", 1).toStdString(), expectedReport);
}

TEST_F(LogFixture, EntriesAreStampedAndSeparatedByABlankLine) {
    // A fixed clock stamps every entry "2024-03-05 07:08:09", so the whole text can be compared;
    // entries are "stamp: message" separated by one blank line, and a message keeps its own line
    // breaks.
    winDebug::SetClockForTesting([] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); });
    DebugGlobals::LogMessage("first");
    ASSERT_NE(winDebug::Existing(), nullptr);
    EXPECT_TRUE(winDebug::Existing()->isVisible());
    DebugGlobals::LogMessage("second\nline");
    EXPECT_EQ(LogText(), "2024-03-05 07:08:09: first\n\n2024-03-05 07:08:09: second\nline");
    // An entry goes to the end whatever is selected; a log emptied by hand gets no blank line.
    QPlainTextEdit* log = winDebug::Existing()->txtLog();
    QTextCursor cursor = log->textCursor();
    // Moving the cursor to the start shows that a new entry is added at the end, not at the
    // cursor.
    cursor.setPosition(0);
    log->setTextCursor(cursor);
    DebugGlobals::LogMessage("third");
    EXPECT_TRUE(LogText().endsWith("first\n\n2024-03-05 07:08:09: second\nline\n\n2024-03-05 07:08:09: third"));
    // After the entry is added, the cursor rests at the end of the text.
    EXPECT_EQ(log->textCursor().position(), LogText().size());
    log->clear();
    DebugGlobals::LogMessage("fourth");
    EXPECT_EQ(LogText(), "2024-03-05 07:08:09: fourth");
}

TEST_F(LogFixture, RealStampHasTheLocalDateAndTime) {
    DebugGlobals::LogMessage("x");
    // With the real clock the log must hold exactly one entry stamped as date and time to the
    // second.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}: x$").match(LogText()).hasMatch())
        << LogText().toStdString();
}

TEST_F(LogFixture, ClosingTheLogStartsAFreshWindowAtTheNextReport) {
    DebugGlobals::LogMessage("one");
    winDebug* first = winDebug::Existing();
    ASSERT_NE(first, nullptr);
    // The Close button ends the window, and the next message creates a new one that has none of
    // the old text.
    first->btnClose()->click();
    ASSERT_TRUE(test::WaitUntil([] { return winDebug::Existing() == nullptr; }));
    DebugGlobals::LogMessage("two");
    ASSERT_NE(winDebug::Existing(), nullptr);
    EXPECT_TRUE(LogText().endsWith(": two"));
    EXPECT_FALSE(LogText().contains("one"));
}

TEST_F(LogFixture, WindowSettingsAndCopyButton) {
    DebugGlobals::LogMessage("copy me");
    winDebug* log = winDebug::Existing();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->windowTitle(), "Korvane Message Log");
    EXPECT_TRUE(log->windowFlags() & Qt::Tool);
    EXPECT_EQ(log->btnClose()->text(), "Close");
    EXPECT_EQ(log->btnCopy()->text(), "Copy");
    // Copy stays disabled while nothing is selected, and _EditCopy_Action() also reports false
    // then.
    EXPECT_FALSE(log->btnCopy()->isEnabled());
    EXPECT_FALSE(log->_EditCopy_Action());
    QTextCursor cursor = log->txtLog()->textCursor();
    cursor.movePosition(QTextCursor::End);
    // Selects the last seven characters, exactly "copy me", which enables Copy and is what it
    // places on the clipboard.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 7);
    log->txtLog()->setTextCursor(cursor);
    EXPECT_TRUE(log->btnCopy()->isEnabled());
    log->btnCopy()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "copy me");
    cursor.clearSelection();
    log->txtLog()->setTextCursor(cursor);
    EXPECT_FALSE(log->btnCopy()->isEnabled());
}

// Before the main window exists or while it is hidden (a failure at start-up) the log stands
// alone; a report while it is shown opens the log as its transient, centred over it and kept on
// the screen.
TEST_F(LogFixture, TheLogOpensOverTheShownMainWindow) {
    DebugGlobals::LogMessage("no main window");
    ASSERT_NE(winDebug::Existing(), nullptr);
    EXPECT_TRUE(winDebug::Existing()->isVisible());
    EXPECT_EQ(winDebug::Existing()->parentWidget(), nullptr);
    CloseLog();

    // A main window that exists but is hidden still leaves the log standing alone.
    Window main;
    Window::SetMainWindow(&main);
    DebugGlobals::LogMessage("main window hidden");
    ASSERT_NE(winDebug::Existing(), nullptr);
    EXPECT_TRUE(winDebug::Existing()->isVisible());
    EXPECT_EQ(winDebug::Existing()->parentWidget(), nullptr);
    CloseLog();

    // The cases are placed within the screen's available area, so each main window fits on it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect main;
        bool centred;
    };
    // The first main window is 400 by 300 around the screen centre, where the log must be centred
    // exactly; the second sits in the top-left corner, where only the looser checks below are
    // required.
    const Case cases[] = {
        {"in the middle of the screen", QRect(screen.center() - QPoint(200, 150), QSize(400, 300)), true},
        {"in the screen's top-left corner", QRect(screen.topLeft(), QSize(300, 200)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main.setGeometry(c.main);
        main.show();
        DebugGlobals::LogMessage("over the main window");
        winDebug* log = winDebug::Existing();
        ASSERT_NE(log, nullptr);
        EXPECT_TRUE(log->isVisible());
        EXPECT_TRUE(log->isWindow());
        EXPECT_EQ(log->parentWidget(), &main);
        ASSERT_NE(log->windowHandle(), nullptr);
        EXPECT_EQ(log->windowHandle()->transientParent(), main.windowHandle());
        const QRect frame = log->frameGeometry();
        // The log's centre must lie within the main window's frame, and its whole frame must lie
        // on the screen.
        EXPECT_TRUE(main.frameGeometry().contains(frame.center())) << frame.x() << "," << frame.y();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
        if (c.centred) {
            EXPECT_EQ(frame.center(), main.frameGeometry().center());
        }
        // Closing the log and hiding the main window lets the next case open a new log over a
        // freshly shown main window.
        CloseLog();
        main.hide();
    }
    Window::SetMainWindow(nullptr);
}

// A log opened before the main window showed becomes its transient where it stands.
TEST_F(LogFixture, AnOpenLogStaysAboveTheMainWindowOnceItShows) {
    DebugGlobals::LogMessage("at start-up");
    winDebug* log = winDebug::Existing();
    ASSERT_NE(log, nullptr);
    // Moved to a known place so the test can check that StayAboveMainWindow reparents the log
    // without moving it.
    log->move(30, 40);
    Window main;
    Window::SetMainWindow(&main);
    main.setGeometry(300, 200, 400, 300);
    main.show();
    log->StayAboveMainWindow();
    EXPECT_EQ(log->parentWidget(), &main);
    EXPECT_TRUE(log->isVisible());
    EXPECT_EQ(log->pos(), QPoint(30, 40));
    ASSERT_NE(log->windowHandle(), nullptr);
    EXPECT_EQ(log->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_TRUE(LogText().endsWith(": at start-up"));
    CloseLog();
    Window::SetMainWindow(nullptr);
}

TEST_F(LogFixture, NothingIsSentWithoutAServer) {
    test::LocalHttpServer server;  // listening, but nobody names it
    DebugGlobals::LogMessage("quiet");
    // The condition never holds, so this simply waits out the given limit and leaves any stray
    // post time to arrive.
    test::WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(server.requests.empty());
}

}  // namespace

TEST_F(LogFixture, FailedReportQuitsTheProgram) {
    int quits = 0;
    // Counts quits instead of ignoring them; each report that fails must quit once.
    Application::SetQuitHandler([&](int) { ++quits; });
    // The clock throws, so stamping the entry fails inside the report; the explicit return type is
    // needed because a lambda that only throws would otherwise return void.
    winDebug::SetClockForTesting([]() -> QDateTime { throw OutOfBoundsException("no clock"); });
    try {
        throw NilObjectException();
    } catch (const RuntimeException& e) {
        DebugGlobals::ExceptionReport(e, "App.Events.Open");
    }
    DebugGlobals::ExceptionReport(std::make_exception_ptr(std::runtime_error("x")), "App.Events.Open");
    winDebug::SetClockForTesting({});
    // Put back before the fixture's destructor runs, since the counter captures a local that goes
    // out of scope.
    Application::SetQuitHandler([](int) {});
    // One quit for the caught exception and one for the exception_ptr report.
    EXPECT_EQ(quits, 2);
}
