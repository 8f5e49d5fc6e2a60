// ToolbarExtensions: enabling a toolbar item by its name.
#pragma once

#include <QString>

class Toolbar;

namespace ToolbarExtensions {
// Sets Enabled of the first item whose name equals name ignoring case; no match does nothing.
void ButtonEnabled(Toolbar& toolbar, const QString& name, bool enabled);
}  // namespace ToolbarExtensions
