// The stitch command's steps: refusals, the save dialog, the engine's run and the outcome.
#include "stitch/stitch_command.h"

#include <QFileDialog>
#include <QProgressBar>

#include "filelist/library_list_box.h"
#include "filelist/toolbar1.h"
#include "filelist/win_main.h"
#include "framework/application.h"
#include "framework/dialogs.h"
#include "runtime/special_folders.h"
#include "shell/debug_globals.h"
#include "shell/file_types.h"
#include "shell/globals.h"
#include "shell/toolbar_extensions.h"
#include "stitch/cls_stitcher.h"
#include "stitch/stitch_failure.h"
#include "stitch/stitch_join.h"

namespace StitchCommand {

namespace {

constexpr const char* kLineEnd = "\n";

// The save dialog as a sheet over the main window; the chosen file, or empty when cancelled.
std::filesystem::path AskForOutput(winMain& window) {
    QFileDialog dialog(&window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog: it asks before replacing a file and works as a sheet on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDirectory(QString::fromStdString(SpecialFolder::Desktop().string()));
    dialog.setLabelText(QFileDialog::FileName, "Enter a filename");
    dialog.selectFile(kSuggestedName);
    dialog.setWindowTitle("Save Stitched File");
    QStringList filters;
    if (FileType* mp3 = FileTypes::AudioMp3()) filters << mp3->DialogFilter();
    if (FileType* m4a = FileTypes::AudioM4a()) filters << m4a->DialogFilter();
    dialog.setNameFilters(filters);
    // A name without an extension gets ".mp3".
    dialog.setDefaultSuffix("mp3");
    dialog.setWindowModality(Qt::WindowModal);
    if (ShowModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

void Enable(winMain& window, const char* item, bool enabled) {
    ToolbarExtensions::ButtonEnabled(*window.Toolbar11(), item, enabled);
}

// Steps 4 on: the output, the engine's run and its outcome. False when the command must end
// at once, leaving everything as it is (the program is closing).
bool StitchInto(winMain& window) {
    Enable(window, "tbStitch", false);
    const std::filesystem::path output = AskForOutput(window);
    if (output.empty()) return true;
    // Element 0 of the list holds no file, which never matches.
    if (const auto listed = SourceNamedBy(output, Globals::aFolderItems)) {
        Globals::MessageBox(kNotCreated, QString::fromStdString("\xE2\x80\x9C" + listed->Name() +
                                                                "\xE2\x80\x9D is one of the files to be stitched. "
                                                                "Choose another name for the new file."));
        return true;
    }

    QProgressBar* bar = window.pBar();
    bar->setMaximum(Globals::UBound());
    bar->setValue(0);
    bar->show();
    window.setCursor(Qt::BusyCursor);

    auto engine = std::make_unique<clsStitcher>();
    engine->SetFOut(std::make_shared<FolderItem>(output));
    engine->SetParent(&window);
    engine->Run();
    while (!engine->Done()) Application::SleepCurrentThread(250);
    // Its run routine returns right after Done; a thread is never destroyed while it runs.
    while (engine->IsRunning()) Application::SleepCurrentThread(10);
    if (Globals::m_bQuitting) return false;

    const bool created = engine->Outcome() == clsStitcher::RunOutcome::Finished;
    std::vector<std::filesystem::path> sources;
    for (int i = 1; i <= Globals::UBound(); ++i) {
        if (const auto& item = Globals::aFolderItems[static_cast<std::size_t>(i)]) sources.push_back(item->Path());
    }
    const std::string failure = created ? std::string() : StitchFailure::Explanation(engine->Failure(), output, sources);
    engine.reset();
    window.setCursor(Qt::ArrowCursor);
    if (created) {
        Globals::MessageBox(kCreated, QString("The files have been stitched together.") + kLineEnd + kLineEnd +
                                          "- Occasionally a file will not show up in your music player after being "
                                          "stitched. There is no workaround." + kLineEnd + kLineEnd +
                                          "- If the entire file does not play in your music player, right-click on it "
                                          "and choose the convert option from the menu. The new file will play in its "
                                          "entirety.");
    } else {
        Globals::MessageBox(kNotCreated, QString::fromStdString(failure));
    }
    bar->hide();
    return true;
}

}  // namespace

void Run(winMain& window) {
    try {
        Enable(window, "tbAdd", false);
        bool goOn = true;
        if (window.lstMP3()->ListCount() == 0) {
            Globals::MessageBox(kNotCreated, "There were no files to stitch.");
            goOn = false;
        } else {
            switch (window.OKToStitch()) {
                case 0: break;
                case 1:
                    goOn = Globals::QuestionBox(kNotCreated, "Files of differing bit rates may not be stitched together.",
                                                "I'll fix it.", "", "Do it anyway, I know better.") == 2;
                    break;
                default:
                    Globals::MessageBox(kNotCreated, "A non-MP3 file has been found.");
                    goOn = false;
                    break;
            }
        }
        if (goOn) {
            if (!StitchInto(window)) return;
            Enable(window, "tbStitch", true);
        }
        Enable(window, "tbAdd", true);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "winMain.Controls.ThreadStitchTheFiles.Run");
    }
}

}  // namespace StitchCommand
