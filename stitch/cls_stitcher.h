// clsStitcher: the stitch engine's cooperative thread. It joins the listed files into the output
// file with the main window's progress bar, gathers the sources' tag values, lets the user settle
// the joined file's tag on the tag sheet and writes it.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QPointer>

#include "framework/thread.h"
#include "runtime/folder_item.h"

class QComboBox;
class TagCandidates;
class Dictionary;
class winMP3Info;
class winMain;

class clsStitcher : public Thread {
public:
    // How the run ended; the stitch command reads it once Done answers True.
    enum class RunOutcome { NotEnded, Finished, Stopped, Failed };

    clsStitcher();
    ~clsStitcher() override;

    // The file the user chose; the run replaces it only once the joined file is complete.
    void SetFOut(std::shared_ptr<FolderItem> f);
    void SetParent(winMain* parent);
    // True once the run has ended, whichever way.
    bool Done();
    RunOutcome Outcome() const { return outcome_; }
    // The exception that ended a Failed run (an IOException names the file and the system's
    // reason); empty otherwise.
    std::exception_ptr Failure() const { return failure_; }

    void Event_Run() override;

protected:
    // Appends the dictionary's values as rows, sorted as texts, after the control's own rows.
    void DictionaryToComboBox(const Dictionary& candidates, QComboBox& combo);
    void DictionaryToPopup(const Dictionary& candidates, QComboBox& popup);

private:
    // The sheet, then the new ID3v2.4 tag written into the joined file; a file the writer puts
    // in its place goes to hold.
    void TagStep(winMP3Info& sheet, const TagCandidates& candidates, const FolderItem& joined,
                 const std::function<void(int)>& hold);

    bool m_bDone = false;
    std::shared_ptr<FolderItem> m_fOut;
    QPointer<winMain> m_Parent;
    RunOutcome outcome_ = RunOutcome::NotEnded;
    std::exception_ptr failure_;
};
