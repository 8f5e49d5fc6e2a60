// The stitch command: the body of the main window's stitch thread. It checks the list, asks
// for the output file, runs the stitch engine, waits for it and tells the user the outcome.
#pragma once

#include <functional>

class QFileDialog;
class winMain;

namespace StitchCommand {

// winMain.ThreadStitchTheFiles_Run: app/ installs it as the main window's stitch command.
void Run(winMain& window);

// The texts the command shows.
constexpr const char* kNotCreated = "New File Was Not Created";
constexpr const char* kCreated = "New File Was Created";
constexpr const char* kSuggestedName = "Stitched File.mp3";

}  // namespace StitchCommand
