// Korvane used as a user would: started with five files, the list inspected and the bad files
// removed, sorted, stitched into a new file and its tag settled; the result read back by
// independent readers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <nlohmann/json.hpp>

#include "filelist/library_list_box.h"
#include "filelist/standard_buttons.h"
#include "filelist/toolbar1.h"
#include "filelist/self_resizing_push_button.h"
#include "filelist/win_inspection.h"
#include "framework/thread.h"
#include "stitch/win_mp3_info.h"
#include "tests/app/startup_fixture.h"
#include "tests/filelist/list_actions.h"
#include "tests/support/byte_builders.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using EndToEnd = test::StartupFixture;

double Probe(const fs::path& path) {
    return std::stod(test::Output("ffprobe -v error -show_entries format=duration -of csv=p=0 " + test::ShellQuote(path.string())));
}

double MutagenLength(const fs::path& path) {
    return std::stod(test::Output(std::string(test::kPython) +
                                  " -c 'import sys, mutagen.mp3; print(mutagen.mp3.MP3(sys.argv[1]).info.length)' " +
                                  test::ShellQuote(path.string())));
}

json MutagenTag(const fs::path& path) {
    return json::parse(test::Output(
        std::string(test::kPython) +
        " -c 'import sys, json; from mutagen.id3 import ID3; t = ID3(sys.argv[1]); "
        "print(json.dumps({k: [str(x) for x in f.text] for k, f in t.items() if hasattr(f, \"text\")}))' " +
        test::ShellQuote(path.string())));
}

void Tag(const fs::path& path, const std::string& title, const std::string& album) {
    ASSERT_EQ(test::Run(std::string(test::kPython) +
                        " -c 'import sys; from mutagen.id3 import ID3, TIT2, TALB; t = ID3(); "
                        "t.add(TIT2(encoding=3, text=[sys.argv[2]])); t.add(TALB(encoding=3, text=[sys.argv[3]])); "
                        "t.save(sys.argv[1], v2_version=3, padding=lambda info: 0)' " +
                        test::ShellQuote(path.string()) + " " + test::ShellQuote(title) + " " + test::ShellQuote(album)),
              0);
}

std::vector<std::string> Column(const LibraryListBox& list, int column) {
    std::vector<std::string> cells;
    for (int row = 0; row < list.ListCount(); ++row) cells.push_back(list.Cell(row, column).toStdString());
    return cells;
}

TEST_F(EndToEnd, FiveFilesInspectedSortedStitchedAndTagged) {
    // Five files, named out of order: three at 128 kbit/s, one at 192 and one that is no audio.
    // Long enough that their tags do not move the measured rate off 128; each begins with the
    // encoder's Info frame, which the joined file's first one must rewrite.
    const fs::path delta = test::MakeMp3(files / "04 Delta.mp3", 6.0, 128, 44100, 2, true);
    const fs::path bravo = test::MakeMp3(files / "02 Bravo.mp3", 5.0, 128, 44100, 2, true);
    const fs::path echo = test::MakeMp3(files / "05 Echo.mp3", 2.0, 192);
    const fs::path notes = files / "03 Notes.mp3";
    test::WriteFileBytes(notes, "Liner notes, not audio.\n");
    const fs::path alpha = test::MakeMp3(files / "01 Alpha.mp3", 4.0, 128, 44100, 2, true);
    Tag(alpha, "Alpha", "The Album");
    Tag(bravo, "Bravo", "The Album");
    Tag(delta, "Delta", "the album");

    Startup::RaiseStartEvents({Q(delta), Q(bravo), Q(echo), Q(notes), Q(alpha)});
    ASSERT_TRUE(test::WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); }));
    winMain& window = *winMain::Existing();
    auto idle = [&] { return !window.ThreadRefillListbox()->IsRunning() && !window.ThreadStitchTheFiles()->IsRunning(); };
    ASSERT_TRUE(test::WaitUntil(idle));
    EXPECT_EQ(Column(*window.lstMP3(), 0),
              (std::vector<std::string>{"04 Delta.mp3", "02 Bravo.mp3", "05 Echo.mp3", "03 Notes.mp3", "01 Alpha.mp3"}));
    EXPECT_EQ(Column(*window.lstMP3(), 2), (std::vector<std::string>{"128", "128", "192", "xxx", "128"}));

    // Inspect: remove the unknown file and keep 128 kbit/s.
    answer = [](QDialog& dialog) {
        auto* sheet = dynamic_cast<winInspection*>(&dialog);
        if (sheet == nullptr) return false;
        sheet->popRemove()->setCurrentText("Yes");
        sheet->popBitRates()->setCurrentIndex(sheet->popBitRates()->findText("128"));
        sheet->StandardButtons1()->OkButton()->click();
        return true;
    };
    test::Paint(window);  // the paint handler enables the items from two rows on
    test::Press(window.Toolbar11()->tbInspect);
    ASSERT_TRUE(test::WaitUntil([&] { return idle() && window.lstMP3()->ListCount() == 3; }));

    // Sort by name.
    test::Paint(window);  // the paint handler enables the items from two rows on
    test::Press(window.Toolbar11()->tbSort);
    ASSERT_TRUE(test::WaitUntil([&] { return idle() && window.lstMP3()->ListCount() == 3; }));
    EXPECT_EQ(Column(*window.lstMP3(), 0), (std::vector<std::string>{"01 Alpha.mp3", "02 Bravo.mp3", "04 Delta.mp3"}));

    // Stitch into "Whole Story" (".mp3" is added) and settle the tag.
    std::vector<std::string> messages;
    answer = [&](QDialog& dialog) {
        if (auto* save = qobject_cast<QFileDialog*>(&dialog)) {
            save->selectFile(Q(files / "Whole Story"));
            static_cast<QDialog*>(save)->accept();
            return true;
        }
        if (auto* sheet = dynamic_cast<winMP3Info*>(&dialog)) {
            EXPECT_EQ(sheet->cboAlbum()->count(), 1) << "album texts that differ only in case give one row";
            EXPECT_EQ(sheet->cboAlbum()->currentText(), "The Album");
            sheet->cboName()->setCurrentText("Whole Story");
            sheet->cboArtist()->setCurrentText("The Players");
            sheet->cboYear()->setCurrentText("2026");
            sheet->txtComments()->setPlainText("Three parts, one file.");
            sheet->btnOK()->click();
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) messages.push_back(box->text().toStdString());
        return false;
    };
    test::Paint(window);  // the paint handler enables the items from two rows on
    test::Press(window.Toolbar11()->tbStitch);
    ASSERT_TRUE(test::WaitUntil([&] { return idle() && !messages.empty(); }, 60000));
    EXPECT_EQ(messages, std::vector<std::string>{"New File Was Created"});
    const fs::path output = files / "Whole Story.mp3";
    ASSERT_TRUE(fs::exists(output));

    // The bytes: the join that stitchfiles makes, with the new tag in place of the first file's.
    const fs::path plain = files / "plain.mp3";
    ASSERT_EQ(test::Run(std::string(KORVANE_STITCHFILES) + " " + test::ShellQuote(plain.string()) + " " +
                        test::ShellQuote(alpha.string()) + " " + test::ShellQuote(bravo.string()) + " " +
                        test::ShellQuote(delta.string()) + " > /dev/null"),
              0);
    EXPECT_TRUE(test::AfterID3v2Tag(test::ReadFileBytes(output)) == test::AfterID3v2Tag(test::ReadFileBytes(plain)));

    // The tag and the length, as independent readers see them.
    const json tag = MutagenTag(output);
    EXPECT_EQ(tag["TIT2"], json::array({"Whole Story"}));
    EXPECT_EQ(tag["TPE1"], json::array({"The Players"}));
    EXPECT_EQ(tag["TALB"], json::array({"The Album"}));
    EXPECT_EQ(tag["TDRC"], json::array({"2026"}));
    EXPECT_EQ(tag["COMM::XXX"], json::array({"Three parts, one file."}));
    const json probed = json::parse(test::Output("ffprobe -v error -show_entries format_tags -of json " + test::ShellQuote(output.string())));
    EXPECT_EQ(probed["format"]["tags"]["title"], "Whole Story");
    EXPECT_NEAR(Probe(output), Probe(alpha) + Probe(bravo) + Probe(delta), 0.1);
    EXPECT_NEAR(MutagenLength(output), MutagenLength(alpha) + MutagenLength(bravo) + MutagenLength(delta), 0.1);
    EXPECT_EQ(test::Output("ffmpeg -v error -i " + test::ShellQuote(output.string()) + " -f null - 2>&1"), "");
}

}  // namespace
