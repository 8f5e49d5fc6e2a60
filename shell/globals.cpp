// Globals.
#include "shell/globals.h"

#include "framework/dialogs.h"
#include "framework/picture.h"
#include "framework/plugin_functions.h"
#include "framework/timer.h"
#include "shell/debug_globals.h"

namespace Globals {

// Sized 1 so that index 0 holds the nullptr placeholder; with no files UBound is 0.
std::vector<std::shared_ptr<FolderItem>> aFolderItems(1);
bool m_bQuitting = false;
bool g_bAutoCheckForUpdates = true;
std::unique_ptr<Timer> g_TmrQuit;

// size() - 1: the placeholder plus three files gives size 4 and UBound 3.
int UBound() { return static_cast<int>(aFolderItems.size()) - 1; }

void MessageBox(const QString& message, const QString& explanation) {
    try {
        MessageDialogSpec spec;
        // Only the action button is shown; the other buttons are disabled with empty captions and
        // the title is empty.
        spec.ActionButton = {true, "OK"};
        spec.AlternateButton = {false, {}};
        spec.CancelButton = {false, {}};
        spec.IconKind = MessageDialogSpec::Note;
        spec.Title = {};
        spec.Message = message;
        spec.Explanation = explanation;
        ShowMessageDialog(spec);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "Globals.Methods.MessageBox");
    }
}

int QuestionBox(const QString& message, const QString& explanation, const QString& actionCaption,
                const QString& cancelCaption, const QString& alternateCaption) {
    try {
        MessageDialogSpec spec;
        // A button appears only when its caption is non-empty, so an empty caption hides it.
        spec.ActionButton = {!actionCaption.isEmpty(), actionCaption};
        spec.AlternateButton = {!alternateCaption.isEmpty(), alternateCaption};
        spec.CancelButton = {!cancelCaption.isEmpty(), cancelCaption};
        spec.IconKind = MessageDialogSpec::Question;
        spec.Message = message;
        spec.Explanation = explanation;
        switch (ShowMessageDialog(spec)) {
            case DialogAnswer::Action: return 0;
            case DialogAnswer::Alternate: return 2;
            // Cancel and any other answer map to 1.
            default: return 1;
        }
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "Globals.Methods.QuestionBox");
    }
    // Reached only after a reported exception, which gives 0, the same value as the action button.
    return 0;
}

std::shared_ptr<Picture> ResizePic(const std::shared_ptr<Picture>& pic, int maxWidth, int maxHeight) {
    try {
        if (pic == nullptr) return nullptr;
        // Width over height as a double, so the division keeps its fraction.
        const double ratio = static_cast<double>(pic->Width()) / pic->Height();
        int width = 0, height = 0;
        // The longer side takes its bound: 400×200 with bounds 100×100 has ratio 2 and gives
        // 100×50. A square picture takes the height branch, so maxHeight sets both sides.
        if (pic->Width() > pic->Height()) {
            width = maxWidth;
            height = static_cast<int>(maxWidth / ratio);  // the fraction is dropped
        } else {
            height = maxHeight;
            width = static_cast<int>(maxHeight * ratio);
        }
        std::shared_ptr<Picture> result = PluginFunctions::ScalePicture(pic.get(), width, height);
        if (result == nullptr) return nullptr;
        // The scaled copy takes over the original's horizontal and vertical resolutions.
        result->SetHorizontalResolution(pic->HorizontalResolution());
        result->SetVerticalResolution(pic->VerticalResolution());
        return result;
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "KRResizePic.Methods.ResizePic");
    }
    return nullptr;
}

}  // namespace Globals
