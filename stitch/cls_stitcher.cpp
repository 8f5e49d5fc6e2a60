// The stitch engine's run: the join with progress and stop flag, the candidates, the tag step.
#include "stitch/cls_stitcher.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "filelist/win_main.h"
#include "metadata/audio_metadata.h"
#include "runtime/runtime_exception.h"
#include "shell/debug_globals.h"
#include "shell/globals.h"
#include "stitch/stitch_join.h"
#include "stitch/tag_candidates.h"
#include "stitch/win_mp3_info.h"

namespace {

// The output comment's language: the ID3v2 code for an unknown language.
constexpr const char* kCommentLanguage = "XXX";

Text FieldText(const QComboBox& combo) { return Text(combo.currentText().toStdString()); }

std::int32_t FieldNumber(const QComboBox& combo) { return ReadNumberField(combo.currentText().toStdString()); }

// A field starts with its row of that text, or the text itself where no row holds it.
void ShowStart(QComboBox& combo, const std::string& text) {
    const QString start = QString::fromStdString(text);
    const int row = combo.findText(start, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0) combo.setCurrentIndex(row);
    else combo.setEditText(start);
}

void ShowStart(QComboBox& combo, std::int32_t number) { ShowStart(combo, std::to_string(number)); }

}  // namespace

clsStitcher::clsStitcher() = default;
clsStitcher::~clsStitcher() = default;

void clsStitcher::SetFOut(std::shared_ptr<FolderItem> f) {
    try {
        m_fOut = std::move(f);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "clsStitcher.Methods.SetFOut");
    }
}

void clsStitcher::SetParent(winMain* parent) {
    try {
        m_Parent = parent;
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "clsStitcher.Methods.SetParent");
    }
}

bool clsStitcher::Done() {
    try {
        return m_bDone;
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "clsStitcher.Methods.Done");
        return false;
    }
}

void clsStitcher::Event_Run() {
    QPointer<winMP3Info> sheet;
    try {
        m_bDone = false;
        outcome_ = RunOutcome::NotEnded;
        failure_ = nullptr;
        TagCandidates candidates;
        if (m_fOut == nullptr) throw NilObjectException("the output file");
        sheet = new winMP3Info(m_Parent);

        StitchJoin::Hooks hooks;
        hooks.StopRequested = [] { return Globals::m_bQuitting; };
        hooks.ChunkWritten = [this] {
            if (m_Parent != nullptr) m_Parent->pBar()->repaint();
        };
        hooks.SourceCopied = [&candidates](const AudioMetaData& tags) { candidates.Gather(tags); };
        hooks.SourceFinished = [this](int index) {
            if (m_Parent == nullptr) return;
            m_Parent->pBar()->setValue(index);
            m_Parent->pBar()->repaint();
        };
        hooks.TagStep = [&](const FolderItem& joined, const std::function<void(int)>& hold) {
            if (sheet == nullptr) throw NilObjectException("the tag sheet");
            TagStep(*sheet, candidates, joined, hold);
        };

        StitchJoin join(m_fOut->Path(), hooks);
        // The number of files and the files themselves are read once, at the start.
        const StitchJoin::Outcome outcome = join.Run(Globals::UBound(), [](int index) {
            return index <= Globals::UBound() ? Globals::aFolderItems[static_cast<std::size_t>(index)] : nullptr;
        });
        outcome_ = outcome == StitchJoin::Outcome::Finished ? RunOutcome::Finished : RunOutcome::Stopped;
    } catch (...) {
        outcome_ = RunOutcome::Failed;
        failure_ = std::current_exception();
        DebugGlobals::ExceptionReport(std::current_exception(), "clsStitcher.Events.Run");
    }
    delete sheet;
    m_bDone = true;
}

void clsStitcher::DictionaryToComboBox(const Dictionary& candidates, QComboBox& combo) {
    for (const std::string& row : CandidateRows(candidates)) combo.addItem(QString::fromStdString(row));
}

void clsStitcher::DictionaryToPopup(const Dictionary& candidates, QComboBox& popup) {
    DictionaryToComboBox(candidates, popup);
}

void clsStitcher::TagStep(winMP3Info& sheet, const TagCandidates& candidates, const FolderItem& joined,
                          const std::function<void(int)>& hold) {
    AudioMetaData tag(AudioMetaData::kKindID3, 2, 4);
    DictionaryToComboBox(candidates.Album, *sheet.cboAlbum());
    DictionaryToComboBox(candidates.Artist, *sheet.cboArtist());
    DictionaryToComboBox(candidates.DiscCount, *sheet.cboDiscCount());
    DictionaryToComboBox(candidates.DiscNumber, *sheet.cboDiscNumber());
    DictionaryToComboBox(candidates.Genre, *sheet.cboGenre());
    DictionaryToComboBox(candidates.Title, *sheet.cboName());
    DictionaryToComboBox(candidates.TrackCount, *sheet.cboTrackCount());
    DictionaryToComboBox(candidates.TrackNumber, *sheet.cboTrackNumber());
    DictionaryToComboBox(candidates.Year, *sheet.cboYear());
    DictionaryToPopup(candidates.Comment, *sheet.popComments());
    // Each field starts with the first file's value (the first that has one), so that OK alone
    // gives the first file's tag rather than a mix of the sorted rows; the comment starts empty.
    const TagCandidates::StartingValues& start = candidates.Start;
    ShowStart(*sheet.cboAlbum(), start.Album);
    ShowStart(*sheet.cboArtist(), start.Artist);
    ShowStart(*sheet.cboDiscCount(), start.DiscCount);
    ShowStart(*sheet.cboDiscNumber(), start.DiscNumber);
    ShowStart(*sheet.cboGenre(), start.Genre);
    ShowStart(*sheet.cboName(), start.Title);
    ShowStart(*sheet.cboTrackCount(), start.TrackCount);
    ShowStart(*sheet.cboTrackNumber(), start.TrackNumber);
    ShowStart(*sheet.cboYear(), start.Year);

    sheet.ShowModalWithin();
    // Dismissed because the program is closing (a logout, a kill signal): no tag is written, and
    // the join then stops.
    if (Globals::m_bQuitting) {
        sheet.hide();
        return;
    }

    tag.Album = FieldText(*sheet.cboAlbum());
    tag.Artist = FieldText(*sheet.cboArtist());
    tag.DiskCount = FieldNumber(*sheet.cboDiscCount());
    tag.DiskNumber = FieldNumber(*sheet.cboDiscNumber());
    tag.Genre = FieldText(*sheet.cboGenre());
    tag.Title = FieldText(*sheet.cboName());
    tag.TrackCount = FieldNumber(*sheet.cboTrackCount());
    tag.TrackNumber = FieldNumber(*sheet.cboTrackNumber());
    tag.Year = FieldNumber(*sheet.cboYear());
    const Text comment(sheet.txtComments()->toPlainText().toStdString());
    tag.Comments.push_back(std::make_shared<AudioMultiLanguageStringObject>(comment, Text(kCommentLanguage), Text("")));
    sheet.hide();

    // A long rewrite (no room for the tag before the audio) gives way to a closing program; the
    // joined file stays locked as the join's while it is replaced.
    tag.StopRequested = [] { return Globals::m_bQuitting; };
    tag.HoldReplacement = hold;
    const bool written = tag.WriteTo(&joined);
    if (Globals::m_bQuitting) return;
    // A joined file without audio (every source empty or not MP3) keeps what was copied; any
    // other failure to write the tag fails the stitch. It is named by the output, which the
    // user knows, not by the hidden file it is still written into.
    if (!written && tag.Error != AudioMetaData::kErrorUnrecognised)
        throw IOException("writing the tag into", m_fOut->Path(), tag.ErrorNumber);
}
