// The stitch engine's thread: a run over the main window with the tag sheet answered as a user
// would, the joined file's new tag read back by independent readers, and the ways a run ends.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <nlohmann/json.hpp>

#include "filelist/win_main.h"
#include "framework/application.h"
#include "runtime/folder_item.h"
#include "runtime/runtime_exception.h"
#include "shell/globals.h"
#include "shell/win_debug.h"
#include "stitch/cls_stitcher.h"
#include "stitch/win_mp3_info.h"
#include "tests/filelist/win_main_fixture.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every frame of a file's ID3v2 tag as python3-mutagen reads it: {"version": [2, 4, 0],
// "frames": [{"id", "text", "lang", "desc"}]}.
json MutagenFrames(const fs::path& path) {
    // The script prints one JSON line: the tag version as a list and the frames sorted by frame
    // id. Comparisons therefore ignore the order in which frames were written.
    const std::string script = R"(
import json, sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1])
frames = []
for f in t.values():
    e = {"id": f.FrameID}
    if hasattr(f, "text"): e["text"] = [str(x) for x in f.text]
    if hasattr(f, "lang"): e["lang"] = f.lang
    if hasattr(f, "desc"): e["desc"] = f.desc
    frames.append(e)
print(json.dumps({"version": list(t.version), "frames": sorted(frames, key=lambda e: e["id"])}))
)";
    test::TempDir dir;
    test::WriteFileBytes(dir / "frames.py", script);
    // json::parse throws when the reader's result is not JSON, so a failing reader ends the test
    // with an exception instead of a wrong comparison.
    return json::parse(test::Output(std::string(test::kPython) + " " + test::ShellQuote((dir / "frames.py").string()) +
                                    " " + test::ShellQuote(path.string())));
}

// Tags a file with mutagen: frames given as Python constructor calls.
void TagWithMutagen(const fs::path& path, const std::string& frames, int version = 3, bool v1 = false) {
    // The frames are Python lines run against an empty ID3(). save writes an ID3v2 tag of the
    // given version; v1=2 also writes an ID3v1 tag, and v1=0 writes none.
    const std::string script =
        "import sys\nfrom mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TPOS, TCON, TDRC, COMM, TCOM, USLT, APIC\nt = ID3()\n" + frames +
                               "t.save(sys.argv[1], v2_version=" + std::to_string(version) + ", v1=" + (v1 ? "2" : "0") + ")\n";
    test::TempDir dir;
    test::WriteFileBytes(dir / "tag.py", script);
    // An ASSERT inside a helper only leaves the helper. The failure is recorded, but the calling
    // test goes on.
    ASSERT_EQ(test::Run(std::string(test::kPython) + " " + test::ShellQuote((dir / "tag.py").string()) + " " +
                        test::ShellQuote(path.string())),
              0);
}

// Keeps the rows in display order, so comparing with a QStringList checks both the rows and their
// sorting.
QStringList Rows(const QComboBox& combo) {
    QStringList rows;
    for (int i = 0; i < combo.count(); ++i) rows << combo.itemText(i);
    return rows;
}

// Drives the single main window prepared by WinMainFixture. The destructor clears the access-check
// seam and closes any debug window, so neither leaks into the next test.
struct StitcherFixture : test::WinMainFixture {
    StitcherFixture() { window = winMain::Instance(); }
    ~StitcherFixture() override {
        FolderItem::AccessCheck = nullptr;
        if (winDebug* log = winDebug::Existing()) log->close();
    }

    fs::path Add(const fs::path& path) {
        WinMainFixture::Add(path);
        return path;
    }

    // Runs an engine into out.mp3; settle answers the sheet before OK (nullptr: the sheet must
    // not show).
    clsStitcher::RunOutcome Stitch(std::function<void(winMP3Info&)> settle) {
        sheetShown = false;
        // Every dialog shown during the run must be the tag sheet. The lambda captures settle by
        // reference, which is fine because answer is cleared before Stitch returns.
        answer = [&](QDialog& dialog) {
            auto* sheet = dynamic_cast<winMP3Info*>(&dialog);
            ASSERT_NE(sheet, nullptr);
            sheetShown = true;
            // The sheet is modal only to the main window it belongs to.
            EXPECT_EQ(sheet->parentWidget(), window);
            EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
            if (settle) settle(*sheet);
            // OK is clicked after settle, so the run goes on with whatever settle left in the
            // fields.
            sheet->btnOK()->click();
        };
        clsStitcher engine;
        engine.SetFOut(std::make_shared<FolderItem>(Output()));
        engine.SetParent(window);
        EXPECT_FALSE(engine.Done());
        engine.Run();
        // Run starts the thread. Joining real MP3 files may take up to 60 s, and after Done the
        // thread itself must also stop.
        EXPECT_TRUE(test::WaitUntil([&] { return engine.Done(); }, 60000));
        EXPECT_TRUE(test::WaitUntil([&] { return !engine.IsRunning(); }));
        answer = nullptr;
        // Keeps the failure so RunFailure can inspect it after the engine is gone.
        failure = engine.Failure();
        return engine.Outcome();
    }

    fs::path Output() const { return files / "out.mp3"; }
    // Empty when no debug window was ever made.
    QString Log() const { return winDebug::Existing() ? winDebug::Existing()->txtLog()->toPlainText() : QString(); }

    // The IOException that ended the last run; fails the test when the run ended otherwise.
    IOException RunFailure() const {
        try {
            // Rethrowing recovers the exception's type. Any other type, or no failure at all,
            // falls through to the failure report below.
            if (failure) std::rethrow_exception(failure);
        } catch (const IOException& e) {
            return e;
        } catch (...) {
        }
        ADD_FAILURE() << "the run did not end on an IOException";
        // A default IOException is returned only so the function has a value.
        return IOException();
    }

    winMain* window = nullptr;
    bool sheetShown = false;
    std::exception_ptr failure;
};

// The three sources differ in form: the middle one is ID3v2.4 and the others v2.3, the last also
// has an ID3v1 tag, and the middle comment is only spaces.
TEST_F(StitcherFixture, ThreeTaggedSourcesGiveTheTagChosenOnTheSheet) {
    const char* titles[] = {"Intro", "Middle", "Closing"};
    const char* tracks[] = {"1/12", "10/12", "2/12"};
    const char* comments[] = {"Recorded live", "  ", "Bonus"};
    for (int i = 0; i < 3; ++i) {
        const fs::path path = test::MakeMp3(files / ("s" + std::to_string(i) + ".mp3"), 0.6);
        TagWithMutagen(path,
                       std::string("t.add(TIT2(encoding=1, text=['") + titles[i] + "']))\n"
                       "t.add(TPE1(encoding=1, text=['The Band']))\n"
                       "t.add(TALB(encoding=1, text=['Same Album']))\n"
                       "t.add(TRCK(encoding=0, text=['" + tracks[i] + "']))\n"
                       "t.add(TCON(encoding=0, text=['(17)']))\n"
                       "t.add(COMM(encoding=1, lang='eng', desc='d', text=['" + comments[i] + "']))\n"
                       "t.add(COMM(encoding=1, lang='eng', desc='e', text=['Second comment']))\n"
                       "t.add(TCOM(encoding=1, text=['Composer']))\n"
                       "t.add(USLT(encoding=1, lang='eng', desc='', text='Lyrics'))\n"
                       "t.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=b'P' * 5000))\n",
                       i == 1 ? 4 : 3, i == 2);
        Add(path);
    }
    std::vector<std::string> sources;
    // The added sources sit at indices 1 to 3 of aFolderItems. Their bytes are kept to prove later
    // that the run left them unchanged.
    for (int i = 1; i <= 3; ++i) sources.push_back(test::ReadFileBytes(Globals::aFolderItems[static_cast<std::size_t>(i)]->Path()));
    // The progress bar must already stand at this maximum when the sheet shows.
    window->pBar()->setMaximum(3);

    // Rows are merged and sorted as text, so "1", "10" and "2" stay in that order. "n/12" splits
    // into a number and a count, and genre "(17)" shows as "Rock". Missing disc and year show "0".
    // The whitespace-only comment and the comments with desc 'e' are not offered.
    const auto outcome = Stitch([&](winMP3Info& sheet) {
        EXPECT_EQ(Rows(*sheet.cboAlbum()), QStringList{"Same Album"});
        EXPECT_EQ(sheet.cboAlbum()->currentText(), "Same Album");
        EXPECT_EQ(Rows(*sheet.cboName()), (QStringList{"Closing", "Intro", "Middle"}));
        EXPECT_EQ(Rows(*sheet.cboTrackNumber()), (QStringList{"1", "10", "2"}));
        EXPECT_EQ(Rows(*sheet.cboTrackCount()), QStringList{"12"});
        EXPECT_EQ(Rows(*sheet.cboDiscNumber()), QStringList{"0"});
        EXPECT_EQ(Rows(*sheet.cboYear()), QStringList{"0"});
        EXPECT_EQ(Rows(*sheet.cboGenre()), QStringList{"Rock"});
        EXPECT_EQ(Rows(*sheet.popComments()), (QStringList{"Bonus", "Recorded live"}));
        EXPECT_TRUE(sheet.txtComments()->toPlainText().isEmpty());
        EXPECT_EQ(window->pBar()->value(), 3);
        sheet.cboName()->setCurrentText("All Together");
        sheet.cboYear()->setCurrentText("2004");
        sheet.cboTrackNumber()->setCurrentText("3/12");
        sheet.cboDiscNumber()->setCurrentText("1");
        sheet.cboDiscCount()->setCurrentText("2");
        // Emitting activated(1) picks row 1, "Recorded live", into the comment text; the typed
        // text is then added after it.
        emit sheet.popComments()->activated(1);
        sheet.txtComments()->insertPlainText(" \xE2\x80\x94 joined");
    });
    EXPECT_EQ(outcome, clsStitcher::RunOutcome::Finished);
    EXPECT_TRUE(sheetShown);
    ASSERT_TRUE(fs::exists(Output()));

    // The written tag is v2.4 with eight frames only. TCOM, USLT, APIC and the second comments are
    // not carried over. Disc "1" and count "2" become TPOS "1/2", and the comment has language
    // "XXX" and an empty description.
    const json tag = MutagenFrames(Output());
    EXPECT_EQ(tag["version"], json::array({2, 4, 0}));
    const json expected = json::array({
        {{"id", "COMM"}, {"text", {"Recorded live \xE2\x80\x94 joined"}}, {"lang", "XXX"}, {"desc", ""}},
        {{"id", "TALB"}, {"text", {"Same Album"}}},
        {{"id", "TCON"}, {"text", {"Rock"}}},
        {{"id", "TDRC"}, {"text", {"2004"}}},
        {{"id", "TIT2"}, {"text", {"All Together"}}},
        {{"id", "TPE1"}, {"text", {"The Band"}}},
        {{"id", "TPOS"}, {"text", {"1/2"}}},
        {{"id", "TRCK"}, {"text", {"3/12"}}},  // "3/12" typed as the number gives 3; 12 is the count field's row
    });
    EXPECT_EQ(tag["frames"], expected) << tag.dump();
    // ffprobe, a second independent reader, must find the same title, album and track.
    const std::string probe = test::Output("ffprobe -v error -show_entries format_tags -of json " + test::ShellQuote(Output().string()));
    const json tags = json::parse(probe)["format"]["tags"];
    EXPECT_EQ(tags["title"], "All Together");
    EXPECT_EQ(tags["album"], "Same Album");
    EXPECT_EQ(tags["track"], "3/12");

    // The tag step changes no audio byte: what follows the tag is what the join copied.
    const std::string joined = test::Output(std::string(KORVANE_STITCHFILES) + " " + test::ShellQuote((files / "plain.mp3").string()) +
                                            " " + test::ShellQuote((files / "s0.mp3").string()) + " " +
                                            test::ShellQuote((files / "s1.mp3").string()) + " " +
                                            test::ShellQuote((files / "s2.mp3").string()));
    EXPECT_EQ(json::parse(joined)["sources"].size(), 3u);
    EXPECT_TRUE(test::AfterID3v2Tag(test::ReadFileBytes(Output())) == test::AfterID3v2Tag(test::ReadFileBytes(files / "plain.mp3")));
    // The sources themselves are unchanged by the run.
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(test::ReadFileBytes(Globals::aFolderItems[static_cast<std::size_t>(i)]->Path()) == sources[static_cast<std::size_t>(i - 1)]);
}

// Each field starts with the first file's value, or the first later one where the first file has
// none, never with the first of the sorted rows; OK alone then gives that tag.
TEST_F(StitcherFixture, FieldsStartWithTheFirstFilesValues) {
    // The first file has no title, so its file name stands in: underscores become spaces and the
    // extension is dropped, giving "Zulu Intro".
    struct Source {
        const char* name;
        const char* frames;
    };
    const Source sources[] = {
        // No title (its file name's stands in), no year, a track without a total, no disc.
        {"Zulu_Intro.mp3", "t.add(TPE1(encoding=1, text=['Zeta Band']))\nt.add(TALB(encoding=1, text=['Zoo']))\n"
                           "t.add(TRCK(encoding=0, text=['7']))\n"},
        {"b.mp3", "t.add(TIT2(encoding=1, text=['Alpha']))\nt.add(TPE1(encoding=1, text=['Alpha Band']))\n"
                  "t.add(TALB(encoding=1, text=['Aardvark']))\nt.add(TDRC(encoding=0, text=['1999']))\n"
                  "t.add(TRCK(encoding=0, text=['1/12']))\nt.add(TPOS(encoding=0, text=['2/3']))\n"
                  "t.add(TCON(encoding=0, text=['(17)']))\n"},
        {"c.mp3", "t.add(TIT2(encoding=1, text=['Beta']))\nt.add(TPE1(encoding=1, text=['Beta Band']))\n"
                  "t.add(TDRC(encoding=0, text=['2005']))\nt.add(TRCK(encoding=0, text=['2/10']))\n"
                  "t.add(TPOS(encoding=0, text=['1/2']))\nt.add(TCON(encoding=0, text=['(8)']))\n"},
    };
    for (const Source& source : sources) {
        const fs::path path = test::MakeMp3(files / source.name, 0.3);
        TagWithMutagen(path, source.frames, 4);
        Add(path);
    }
    struct Field {
        QComboBox* (winMP3Info::*combo)() const;
        QString firstRow;
        QString start;
    };
    // firstRow is row 0 after sorting; start is the value the field opens with. Year, track count
    // and disc fall back to b.mp3 because the first file lacks them ("7" has no total, so the
    // count is 12 from "1/12"). Genre "(8)" shows as "Jazz", which sorts before "Rock".
    const Field fields[] = {
        {&winMP3Info::cboName, "Alpha", "Zulu Intro"},  {&winMP3Info::cboArtist, "Alpha Band", "Zeta Band"},
        {&winMP3Info::cboAlbum, "Aardvark", "Zoo"},     {&winMP3Info::cboYear, "0", "1999"},
        {&winMP3Info::cboTrackNumber, "1", "7"},        {&winMP3Info::cboTrackCount, "0", "12"},
        {&winMP3Info::cboDiscNumber, "0", "2"},         {&winMP3Info::cboDiscCount, "0", "3"},
        {&winMP3Info::cboGenre, "Jazz", "Rock"},
    };
    EXPECT_EQ(Stitch([&](winMP3Info& sheet) {
                  for (const Field& field : fields) {
                      const QComboBox& combo = *(sheet.*field.combo)();
                      EXPECT_EQ(combo.itemText(0), field.firstRow) << field.start.toStdString();
                      EXPECT_EQ(combo.currentText(), field.start);
                      // The start is one of the rows, shown as that row.
                      EXPECT_EQ(combo.itemText(combo.currentIndex()), field.start);
                  }
                  EXPECT_TRUE(sheet.txtComments()->toPlainText().isEmpty());
              }),
              clsStitcher::RunOutcome::Finished);
    // With OK alone, TRCK joins the first file's number 7 with the count 12 from b.mp3. An empty
    // COMM is still written.
    const json expected = json::array({
        {{"id", "COMM"}, {"text", {""}}, {"lang", "XXX"}, {"desc", ""}},
        {{"id", "TALB"}, {"text", {"Zoo"}}},
        {{"id", "TCON"}, {"text", {"Rock"}}},
        {{"id", "TDRC"}, {"text", {"1999"}}},
        {{"id", "TIT2"}, {"text", {"Zulu Intro"}}},
        {{"id", "TPE1"}, {"text", {"Zeta Band"}}},
        {{"id", "TPOS"}, {"text", {"2/3"}}},
        {{"id", "TRCK"}, {"text", {"7/12"}}},
    });
    EXPECT_EQ(MutagenFrames(Output())["frames"], expected);
}

// Clearing every editable combo keeps only an empty COMM and TDRC "0000": an empty year is written
// as 0000, and other empty fields are left out.
TEST_F(StitcherFixture, EmptyFieldsGiveYear0000AndOneEmptyComment) {
    const fs::path a = test::MakeMp3(files / "a.mp3", 0.3);
    TagWithMutagen(a, "t.add(TIT2(encoding=1, text=['Title']))\nt.add(TPE1(encoding=1, text=['Artist']))\n");
    Add(a);
    Add(test::MakeMp3(files / "b.mp3", 0.3));
    const auto outcome = Stitch([](winMP3Info& sheet) {
        for (QComboBox* combo : sheet.findChildren<QComboBox*>()) {
            if (combo->isEditable()) combo->setCurrentText("");
        }
    });
    EXPECT_EQ(outcome, clsStitcher::RunOutcome::Finished);
    const json expected = json::array({{{"id", "COMM"}, {"text", {""}}, {"lang", "XXX"}, {"desc", ""}},
                                       {{"id", "TDRC"}, {"text", {"0000"}}}});
    EXPECT_EQ(MutagenFrames(Output())["frames"], expected);
}

TEST_F(StitcherFixture, NoByteOfTheFirstSourcesOldTagSurvives) {
    const fs::path a = test::MakeMp3(files / "a.mp3", 0.3);
    // The old tag is large, with 4000 bytes of picture and a 400-character comment, so the new tag
    // needs less room than it.
    TagWithMutagen(a, "t.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=b'OLDPICTURE' * 400))\n"
                      "t.add(COMM(encoding=1, lang='eng', desc='', text=['OLDCOMMENT' * 40]))\n");
    Add(a);
    const std::string audio = test::AfterID3v2Tag(test::ReadFileBytes(a));
    // The old tag's size is the file size minus the audio that follows the tag.
    const std::size_t oldTagSize = test::ReadFileBytes(a).size() - audio.size();
    EXPECT_EQ(Stitch([](winMP3Info&) {}), clsStitcher::RunOutcome::Finished);
    const std::string out = test::ReadFileBytes(Output());
    // The new tag took the old one's place; the rest of that place is its padding.
    ASSERT_EQ(out.size(), oldTagSize + audio.size());
    EXPECT_EQ(out.find("OLDPICTURE"), std::string::npos);
    EXPECT_EQ(out.find("OLDCOMMENT"), std::string::npos);
    EXPECT_TRUE(test::AfterID3v2Tag(out) == audio);
}

TEST_F(StitcherFixture, AStopBeforeTheCopyShowsNoSheetAndLeavesNoFile) {
    Add(test::MakeMp3(files / "a.mp3", 0.3));
    test::WriteFileBytes(Output(), "kept");
    // Quitting is flagged before the run, so the engine stops before copying and never reaches the
    // sheet.
    Globals::m_bQuitting = true;
    EXPECT_EQ(Stitch(nullptr), clsStitcher::RunOutcome::Stopped);
    EXPECT_FALSE(sheetShown);
    // The output that existed before the run is left as it was.
    EXPECT_EQ(test::ReadFileBytes(Output()), "kept");
}

TEST_F(StitcherFixture, AVanishedSourceFailsTheRunWithAReport) {
    Add(test::MakeMp3(files / "a.mp3", 0.3));
    // gone.mp3 is added without being created, so opening it fails during the run.
    Add(files / "gone.mp3");
    EXPECT_EQ(Stitch(nullptr), clsStitcher::RunOutcome::Failed);
    EXPECT_FALSE(sheetShown);
    EXPECT_FALSE(fs::exists(Output()));
    EXPECT_TRUE(Log().contains("An unknown exception was raised in clsStitcher.Events.Run"));
    const IOException e = RunFailure();
    EXPECT_EQ(e.Path(), files / "gone.mp3");
    // The failure names the missing source and keeps the system error ENOENT.
    EXPECT_EQ(e.ErrorNumber(), ENOENT);
}

TEST_F(StitcherFixture, ATagThatCannotBeWrittenFailsTheRun) {
    Add(test::MakeMp3(files / "a.mp3", 0.3));
    test::WriteFileBytes(Output(), "kept");
    // The joined file cannot be written to: Error 5.
    FolderItem::AccessCheck = [](const fs::path& path, int mode) {
        // Refuses write access only to paths whose name holds ".stitch-", the hidden file the tag
        // is written into; every other check passes.
        return !(mode == W_OK && path.filename().string().find(".stitch-") != std::string::npos);
    };
    EXPECT_EQ(Stitch([](winMP3Info&) {}), clsStitcher::RunOutcome::Failed);
    EXPECT_TRUE(sheetShown);
    // The failed tag step does not replace the output that already existed.
    EXPECT_EQ(test::ReadFileBytes(Output()), "kept");
    EXPECT_TRUE(Log().contains("An unknown exception was raised in clsStitcher.Events.Run"));
    // Named by the output the user chose, not by the hidden file the tag went into.
    const IOException e = RunFailure();
    EXPECT_EQ(e.Path(), Output());
    EXPECT_EQ(e.ErrorNumber(), EACCES);
    EXPECT_EQ(e.Message(), "writing the tag into " + Output().string() + " failed: Permission denied");
    // The failed run leaves no ".stitch-" file behind in the folder.
    for (const auto& entry : fs::directory_iterator(files.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".stitch-"), std::string::npos) << "temporary file left";
}

// Files without audio are joined byte by byte in list order. Even with a name typed on the sheet,
// no tag is written and nothing is logged.
TEST_F(StitcherFixture, WithoutAudioTheJoinedBytesStayWithoutATag) {
    test::WriteFileBytes(files / "a.txt", "first words\n");
    test::WriteFileBytes(files / "b.txt", "second words\n");
    Add(files / "a.txt");
    Add(files / "b.txt");
    EXPECT_EQ(Stitch([](winMP3Info& sheet) { sheet.cboName()->setCurrentText("Name"); }), clsStitcher::RunOutcome::Finished);
    EXPECT_EQ(test::ReadFileBytes(Output()), "first words\nsecond words\n");
    EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

}  // namespace
