// Plug-in functions.
#include "framework/plugin_functions.h"

#include <chrono>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

#include "framework/picture.h"

namespace {
// Function-local statics start out empty; an empty check means the real test below runs.
std::function<bool()>& MediaCheck() {
    static std::function<bool()> check;
    return check;
}
std::function<bool()>& SystemCheck() {
    static std::function<bool()> check;
    return check;
}
}  // namespace

namespace PluginFunctions {

std::shared_ptr<Picture> ScalePicture(const Picture* picture, int width, int height) {
    // Null picture or a width or height of zero or less gives nullptr.
    if (picture == nullptr || width <= 0 || height <= 0) return nullptr;
    // IgnoreAspectRatio stretches to exactly width x height; FastTransformation picks nearest
    // pixels without smoothing.
    return std::make_shared<Picture>(
        picture->Image().scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void Delay(double seconds) {
    // Zero or negative returns at once; the sleep processes no events, so the interface freezes
    // meanwhile.
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool MediaComponentPresent() {
    if (MediaCheck()) return MediaCheck()();
    // The demuxers are looked up at run time: a build linked against a trimmed library fails here.
    return av_find_input_format("mp3") != nullptr && av_find_input_format("mp4") != nullptr;
}

bool SupportedSystem() {
    if (SystemCheck()) return SystemCheck()();
#ifdef __linux__
    // Any Linux build counts as supported; every other platform reports false unless a test check
    // is set.
    return true;
#else
    return false;
#endif
}

void SetMediaComponentCheck(std::function<bool()> check) { MediaCheck() = std::move(check); }
void SetSupportedSystemCheck(std::function<bool()> check) { SystemCheck() = std::move(check); }

}  // namespace PluginFunctions
