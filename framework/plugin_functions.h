// The plug-in functions: picture scaling, a blocking delay, and the start-up checks for the
// media component and the running system (both replaceable in tests).
#pragma once

#include <functional>
#include <memory>

class Picture;

namespace PluginFunctions {
// A new picture of exactly width x height, without anti-aliasing; nullptr for no picture.
std::shared_ptr<Picture> ScalePicture(const Picture* picture, int width, int height);
// Blocks the whole program for that many seconds.
void Delay(double seconds);
// The media component (libavformat) is usable: its MP3 and MPEG-4 demuxers are present.
bool MediaComponentPresent();
// The running system is one this build supports.
bool SupportedSystem();
// Test seams: replace the checks; empty restores them.
void SetMediaComponentCheck(std::function<bool()> check);
void SetSupportedSystemCheck(std::function<bool()> check);
}  // namespace PluginFunctions
