// The stitch command: every way out, with the toolbar items, the progress bar, the cursor and
// the messages it leaves; the output that is one of the sources; a run that failed.
#include <gtest/gtest.h>

#include <cerrno>

#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "filelist/toolbar1.h"
#include "runtime/binary_stream.h"
#include "shell/win_debug.h"
#include "stitch/stitch_command.h"
#include "stitch/win_mp3_info.h"
#include "tests/filelist/win_main_fixture.h"

namespace fs = std::filesystem;

namespace {

// Records what the dialogs of one run showed, so a test can check which dialogs appeared and what
// each message said.
struct Seen {
    // Holds two strings per message box, so one refusal gives a vector of exactly two entries.
    std::vector<std::string> messages;  // message, then explanation, of every message dialog
    bool saveDialog = false;
    bool sheet = false;
};

// Each test starts with files measured by size and with StitchCommand::Run as the window's stitch
// command. The destructor closes any message log window a run opened, so one test's log does not
// reach the next.
struct StitchCommandFixture : test::WinMainFixture {
    StitchCommandFixture() {
        MeasureBySize();
        winMain::SetStitchCommand(StitchCommand::Run);
        window = winMain::Instance();
    }
    ~StitchCommandFixture() override {
        if (winDebug* log = winDebug::Existing()) log->close();
    }

    void List(const std::vector<fs::path>& paths) {
        // Adds each path, then refills the window once so the list shows all of them.
        for (const auto& path : paths) Add(path);
        Refill(*window);
    }

    // Runs the command through the toolbar's thread, answering each dialog as a user would:
    // messages with the button named by questionAnswer ("action" or "alternate"), the save dialog
    // with saveAs (cancelled when empty), the tag sheet with OK after duringSheet.
    Seen Stitch(const std::string& saveAs, const QString& questionAnswer = "action",
                std::function<void()> duringSheet = nullptr) {
        Seen seen;
        answer = [&](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                // Every message box must be parented to the main window.
                EXPECT_EQ(box->parentWidget(), window);
                seen.messages.push_back(box->text().toStdString());
                seen.messages.push_back(box->informativeText().toStdString());
                // Falls back to "action" when the box has no button with the requested name, so a
                // one-button box is still closed.
                test::ClickButton(dialog, box->findChild<QAbstractButton*>(questionAnswer) ? questionAnswer : "action");
            } else if (auto* save = qobject_cast<QFileDialog*>(&dialog)) {
                seen.saveDialog = true;
                EXPECT_EQ(save->windowTitle(), "Save Stitched File");
                EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
                EXPECT_EQ(save->windowModality(), Qt::WindowModal);
                EXPECT_EQ(save->parentWidget(), window);
                EXPECT_EQ(fs::path(save->directory().absolutePath().toStdString()), folders.Home() / "Desktop");
                EXPECT_EQ(save->labelText(QFileDialog::FileName), "Enter a filename");
                EXPECT_EQ(save->selectedFiles().value(0).section('/', -1), StitchCommand::kSuggestedName);
                if (saveAs.empty()) {
                    // Rejecting the dialog stands for the user pressing Cancel.
                    save->reject();
                } else {
                    save->selectFile(QString::fromStdString(saveAs));
                    // The dialog asks before it replaces a file: yes.
                    auto* confirm = new QTimer(save);
                    QObject::connect(confirm, &QTimer::timeout, save, [save] {
                        for (QMessageBox* box : save->findChildren<QMessageBox*>()) {
                            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
                        }
                    });
                    confirm->start(20);
                    static_cast<QDialog*>(save)->accept();  // QFileDialog's own accept, as its Save button
                }
            } else if (auto* sheet = dynamic_cast<winMP3Info*>(&dialog)) {
                seen.sheet = true;
                // While the engine runs: the busy cursor and the bar at the number of files.
                EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
                EXPECT_TRUE(window->pBar()->isVisible());
                EXPECT_EQ(window->pBar()->maximum(), Globals::UBound());
                EXPECT_EQ(window->pBar()->value(), Globals::UBound());
                // Add must stay disabled while the engine runs.
                EXPECT_FALSE(window->Toolbar11()->tbAdd->Enabled());
                // Gives the test a hook that runs while the run is still busy, before the sheet is
                // confirmed.
                if (duringSheet) duringSheet();
                sheet->btnOK()->click();
            }
        };
        fs::create_directories(folders.Home() / "Desktop");
        // Starts the toolbar's thread and waits up to 60000 ms for it to stop, answering dialogs
        // through the handler meanwhile.
        window->ThreadStitchTheFiles()->Run();
        EXPECT_TRUE(test::WaitUntil([&] { return !window->ThreadStitchTheFiles()->IsRunning(); }, 60000));
        answer = nullptr;
        return seen;
    }

    bool AddEnabled() const { return window->Toolbar11()->tbAdd->Enabled(); }
    bool StitchEnabled() const { return window->Toolbar11()->tbStitch->Enabled(); }
    bool BusyCursor() const { return window->cursor().shape() == Qt::BusyCursor; }
    // As the command leaves the window once it has ended: both items enabled, no bar, no busy cursor.
    void ExpectWindowRestored() const {
        EXPECT_TRUE(AddEnabled());
        EXPECT_TRUE(StitchEnabled());
        EXPECT_FALSE(window->pBar()->isVisible());
        EXPECT_FALSE(BusyCursor());
    }

    winMain* window = nullptr;
};

using Messages = std::vector<std::string>;

TEST_F(StitchCommandFixture, RefusalsShowOneMessageAndGiveBackAdd) {
    struct Row {
        const char* name;
        // A rate of 0 makes Unmeasurable create that entry instead of Rated.
        std::vector<int> rates;  // 0: a file that cannot be measured
        Messages expected;
    };
    const Row rows[] = {
        {"empty list", {}, {"New File Was Not Created", "There were no files to stitch."}},
        {"differing rates, I'll fix it", {128, 192}, {"New File Was Not Created", "Files of differing bit rates may not be stitched together."}},
        {"an unmeasured file", {128, 0, 192}, {"New File Was Not Created", "A non-MP3 file has been found."}},
    };
    for (const Row& row : rows) {
        // Resets the shared list to one null entry before each row, so the files of earlier rows
        // do not pile up.
        Globals::aFolderItems.assign(1, nullptr);
        std::vector<fs::path> paths;
        for (std::size_t i = 0; i < row.rates.size(); ++i) {
            const std::string name = "f" + std::to_string(i) + ".mp3";
            paths.push_back(row.rates[i] == 0 ? Unmeasurable(name) : Rated(name, row.rates[i]));
        }
        List(paths);
        const Seen seen = Stitch("never");
        EXPECT_EQ(seen.messages, row.expected) << row.name;
        EXPECT_FALSE(seen.saveDialog) << row.name;
        EXPECT_TRUE(AddEnabled()) << row.name;
        EXPECT_FALSE(window->pBar()->isVisible());
        EXPECT_FALSE(BusyCursor());
    }
}

TEST_F(StitchCommandFixture, DifferingRatesGoOnWhenTheUserKnowsBetter) {
    List({Rated("a.mp3", 128), Rated("b.mp3", 192)});
    // "alternate" answers the differing-rates question by going on. The empty save name then
    // cancels at the save dialog, which is reached only because the run went on.
    const Seen seen = Stitch("", "alternate");
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_EQ(seen.messages[0], "New File Was Not Created");
    EXPECT_TRUE(seen.saveDialog);
}

TEST_F(StitchCommandFixture, CancellingTheSaveDialogGivesBackBothItems) {
    // Equal rates ask no question, so the first dialog is the save dialog.
    List({Rated("a.mp3", 128), Rated("b.mp3", 128)});
    const Seen seen = Stitch("");
    EXPECT_TRUE(seen.saveDialog);
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_FALSE(seen.sheet);
    ExpectWindowRestored();
}

TEST_F(StitchCommandFixture, AFinishedStitchSaysSoAndRestoresTheWindow) {
    const fs::path a = Rated("a.mp3", 128), b = Rated("b.mp3", 128);
    List({a, b});
    // A name without an extension gets ".mp3"; a single file is enough for the command itself.
    const Seen seen = Stitch((files / "joined").string());
    EXPECT_TRUE(seen.sheet);
    ASSERT_EQ(seen.messages.size(), 2u);
    EXPECT_EQ(seen.messages[0], "New File Was Created");
    EXPECT_EQ(seen.messages[1], "The files have been stitched together.\n\n- Occasionally a file will not show up in your "
                                "music player after being stitched. There is no workaround.\n\n- If the entire file does "
                                "not play in your music player, right-click on it and choose the convert option from the "
                                "menu. The new file will play in its entirety.");
    EXPECT_TRUE(fs::exists(files / "joined.mp3"));
    // The output is exactly as long as both sources together, so nothing of either Rated file was
    // dropped.
    EXPECT_EQ(fs::file_size(files / "joined.mp3"), fs::file_size(a) + fs::file_size(b));
    ExpectWindowRestored();
}

TEST_F(StitchCommandFixture, FinishingWhileTheProgramClosesLeavesEverythingAsItIs) {
    List({Rated("a.mp3", 128), Rated("b.mp3", 128)});
    // Setting m_bQuitting while the sheet is open stands for the program closing during the run.
    // The expectations after it require that no message is shown and that the disabled Add, the
    // bar and the busy cursor all stay.
    const Seen seen = Stitch((files / "joined.mp3").string(), "action", [] { Globals::m_bQuitting = true; });
    EXPECT_TRUE(seen.sheet);
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_FALSE(AddEnabled());
    EXPECT_TRUE(window->pBar()->isVisible());
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
}

TEST_F(StitchCommandFixture, AnOutputThatIsOneOfTheSourcesIsRefused) {
    const fs::path a = Rated("a.mp3", 128), b = Rated("b.mp3", 128);
    // The link points at b, so choosing it as the output writes into a source.
    fs::create_symlink(b, files / "link.mp3");
    List({a, b});
    const std::string before = test::ReadFileBytes(b);
    // Both the source itself and the link to it are refused. Either way the message names "b.mp3",
    // the file the link resolves to, and not "link.mp3".
    for (const fs::path& output : {b, files / "link.mp3"}) {
        SCOPED_TRACE(output);
        const Seen seen = Stitch(output.string());
        EXPECT_EQ(seen.messages, (Messages{"New File Was Not Created", "\xE2\x80\x9C" "b.mp3\xE2\x80\x9D is one of the files to "
                                                                      "be stitched. Choose another name for the new file."}))
            << output;
        EXPECT_FALSE(seen.sheet);
        // Compares the whole content, so b must come through untouched.
        EXPECT_TRUE(test::ReadFileBytes(b) == before);
        ExpectWindowRestored();
    }
}

// A failed run is never reported as created: the message names the reason and the file in the
// program's words, and the message log keeps its report.
TEST_F(StitchCommandFixture, AFailedRunSaysWhyAndNamesTheFile) {
    // Resets the write function even when an ASSERT returns early, so a failing row cannot leave
    // later tests writing into a full disk.
    struct SeamGuard {
        ~SeamGuard() { BinaryStream::WriteFunction = nullptr; }
    } guard;
    struct Row {
        const char* name;
        std::function<fs::path()> prepare;  // makes the failure; returns the output to choose
        const char* explanation;
    };
    const Row rows[] = {
        {"a source removed after listing",
         [&] {
             // Removes a listed source after listing, so the run meets it only when it reads.
             fs::remove(files / "b.mp3");
             return files / "joined.mp3";
         },
         "Stitching stopped: \xE2\x80\x9C" "b.mp3\xE2\x80\x9D can no longer be read."},
        {"a full disk",
         [&] {
             // Fails every write with ENOSPC, as a disk with no room left would.
             BinaryStream::WriteFunction = [](int, const void*, std::size_t, off_t) -> ssize_t {
                 errno = ENOSPC;
                 return -1;
             };
             return files / "joined.mp3";
         },
         "Stitching stopped: there is no space left on the disk for \xE2\x80\x9C" "joined.mp3\xE2\x80\x9D."},
        // A destination that cannot be written: as root, permissions are no obstacle, so a file
        // stands where the output's folder must be.
        {"a destination that cannot be written",
         [&] {
             test::WriteFileBytes(files / "Music", "a file, not a folder");
             return files / "Music" / "joined.mp3";
         },
         "Stitching stopped: the folder for \xE2\x80\x9C" "joined.mp3\xE2\x80\x9D cannot be found."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the list before each row, so each row lists only its own a.mp3 and b.mp3.
        Globals::aFolderItems.assign(1, nullptr);
        List({Rated("a.mp3", 128), Rated("b.mp3", 128)});
        const fs::path output = row.prepare();
        const Seen seen = Stitch(output.string());
        // Resets the write function at once, so the failure reaches only this row's run.
        BinaryStream::WriteFunction = nullptr;
        EXPECT_TRUE(seen.saveDialog);
        EXPECT_FALSE(seen.sheet);
        EXPECT_EQ(seen.messages, (Messages{"New File Was Not Created", row.explanation}));
        // A failed run must leave no file at the chosen output path.
        EXPECT_FALSE(fs::exists(output));
        ExpectWindowRestored();
        ASSERT_NE(winDebug::Existing(), nullptr);
        // The message log keeps the generic report of the exception besides the user's message.
        EXPECT_TRUE(winDebug::Existing()->txtLog()->toPlainText().contains("An unknown exception was raised in clsStitcher.Events.Run"));
        // Clears the log and removes the Music file, so the next row starts from the same state.
        winDebug::Existing()->txtLog()->clear();
        fs::remove(files / "Music");
    }
}

}  // namespace
