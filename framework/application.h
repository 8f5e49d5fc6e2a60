// The framework's application services: quitting, automatic quitting, the running executable,
// the version numbers fixed at build time, and the cooperative threads' sleep.
#pragma once

#include <filesystem>
#include <functional>

#include <QString>

class Application {
public:
    // Asks every window to close (a window may refuse, which stops the quit) and ends the event
    // loop with the exit code.
    static void Quit(int exitCode = 0);
    // True from a Quit until the event loop has ended (or a window refused).
    static bool Quitting();
    // Test seam: replaces what Quit does; empty restores it.
    static void SetQuitHandler(std::function<void(int exitCode)> handler);

    // On: the program ends when its last window closes.
    static void SetAutoQuit(bool on);
    static bool AutoQuit();

    static void SleepCurrentThread(int ms);
    static bool ThreadsRunning();

    // The running executable (inside the bundle: Korvane.app/Contents/MacOS/korvane).
    static std::filesystem::path ExecutableFile();

    static int MajorVersion();
    static int MinorVersion();
    static int BugVersion();
    static int NonReleaseVersion();
    // 0 development, 1 alpha, 2 beta, 3 final.
    static int StageCode();
};
