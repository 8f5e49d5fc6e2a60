// A fixture for tests of the program's start-up: the agreement given, the start-up routine run,
// user folders and a bundle of their own, quits recorded, dialogs answered.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QPushButton>

#include "app/startup.h"
#include "filelist/win_main.h"
#include "framework/application.h"
#include "framework/beep.h"
#include "framework/plugin_functions.h"
#include "shell/globals.h"
#include "shell/win_about.h"
#include "shell/win_debug.h"
#include "shell/win_eula.h"
#include "tests/qt_support/qt_test_support.h"
#include "tests/qt_support/user_folders.h"

namespace test {

struct StartupFixture : ::testing::Test {
    StartupFixture() {
        qunsetenv("KORVANE_SERVER");
        std::filesystem::create_directories(Support());
        WriteFileBytes(Support() / "KR2xAgreed", "Agreed\n");
        Globals::aFolderItems.assign(1, nullptr);
        Globals::m_bQuitting = false;
        winMain::CloseDelaySeconds = 0;
        Application::SetQuitHandler([this](int code) { quits.push_back(code); });
        Startup::_Startup();
    }
    ~StartupFixture() override {
        Startup::Finalise();
        winMain::SetStitchCommand({});
        SetBeepHandler({});
        if (winDebug* log = winDebug::Existing()) log->close();
        if (winAbout* about = winAbout::Existing()) about->close();
        PluginFunctions::SetMediaComponentCheck({});
        PluginFunctions::SetSupportedSystemCheck({});
        Application::SetQuitHandler({});
        Application::SetAutoQuit(false);
        Globals::m_bQuitting = false;
        winMain::CloseDelaySeconds = 1.0;
    }
    std::filesystem::path File(const std::string& name) {
        WriteFileBytes(files / name, "not audio\n");
        return files / name;
    }
    std::filesystem::path Support() const { return folders.DataHome() / "Quorvex"; }
    static QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        for (std::size_t i = 1; i < Globals::aFolderItems.size(); ++i) names.push_back(Globals::aFolderItems[i]->Name());
        return names;
    }

    UserFolders folders;
    FakeBundle bundle;
    TempDir files;
    OpenRecorder opened;
    // The agreement window is answered by agreeing, or declining when decline is set; message
    // boxes by their action button.
    bool decline = false;
    int agreementShown = 0;
    // A test's own answers, tried first; true when it answered the dialog.
    std::function<bool(QDialog&)> answer;
    DialogAnswerer answerer{[this](QDialog& dialog) {
        if (answer && answer(dialog)) return;
        if (auto* eula = dynamic_cast<winEULA*>(&dialog)) {
            ++agreementShown;
            if (decline) eula->btnDisagree()->click();
            else eula->btnAgree()->click();
            return;
        }
        ClickButton(dialog, "action");
    }};
    std::vector<int> quits;
    int beeps = 0;
    bool releaseStitch = false;
};

}  // namespace test
