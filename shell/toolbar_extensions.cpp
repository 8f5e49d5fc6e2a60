// ToolbarExtensions.
#include "shell/toolbar_extensions.h"

#include "framework/toolbar.h"
#include "shell/debug_globals.h"

namespace ToolbarExtensions {

void ButtonEnabled(Toolbar& toolbar, const QString& name, bool enabled) {
    try {
        // Items are scanned by index and the scan stops at the first case-insensitive name match.
        // With several matches only the first changes, and with none the toolbar is left as it is.
        for (int i = 0; i < toolbar.Count(); ++i) {
            ToolItem* item = toolbar.Item(i);
            if (item->Name().compare(name, Qt::CaseInsensitive) == 0) {
                item->SetEnabled(enabled);
                return;
            }
        }
    } catch (...) {
        // Any exception raised during the scan is reported under this label and goes no further to
        // the caller.
        DebugGlobals::ExceptionReport(std::current_exception(), "ToolbarExtensions.Methods.ButtonEnabled");
    }
}

}  // namespace ToolbarExtensions
