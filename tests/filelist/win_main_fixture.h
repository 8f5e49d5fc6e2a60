// A fixture for tests of the main window: a fresh file list, the file types, a fake bundle and user
// folders, quits and beeps recorded, dialogs answered, and files whose measured rate follows their
// size.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "filelist/audio_file_reader.h"
#include "filelist/library_list_box.h"
#include "filelist/win_main.h"
#include "framework/application.h"
#include "framework/beep.h"
#include "framework/thread.h"
#include "shell/file_types.h"
#include "shell/globals.h"
#include "tests/qt_support/qt_test_support.h"
#include "tests/qt_support/user_folders.h"

namespace test {

struct WinMainFixture : ::testing::Test {
    WinMainFixture() {
        Globals::aFolderItems.assign(1, nullptr);
        Globals::m_bQuitting = false;
        FileTypes::_Initialize();
        winMain::CloseDelaySeconds = 0;
        Application::SetQuitHandler([this](int code) { quits.push_back(code); });
        Application::SetAutoQuit(false);
        SetBeepHandler([this] { ++beeps; });
    }
    ~WinMainFixture() override {
        Globals::m_bQuitting = true;
        winMain::Release();
        winMain::SetStitchCommand({});
        Globals::m_bQuitting = false;
        Globals::aFolderItems.assign(1, nullptr);
        AudioFileReader::OpenMovie = nullptr;
        SetBeepHandler({});
        Application::SetQuitHandler({});
        Application::SetAutoQuit(false);
        winMain::CloseDelaySeconds = 1.0;
    }

    std::filesystem::path File(const std::string& name, const std::string& content = std::string(16000, 'x')) {
        const auto path = files / name;
        WriteFileBytes(path, content);
        return path;
    }
    void Add(const std::filesystem::path& path) { Globals::aFolderItems.push_back(std::make_shared<FolderItem>(path)); }
    // Starts the refill as every starter does, and waits for its end.
    void Refill(winMain& window) {
        while (window.ThreadRefillListbox()->IsRunning()) Application::SleepCurrentThread(500);
        window.ThreadRefillListbox()->Run();
        ASSERT_TRUE(WaitUntil([&] { return !window.ThreadRefillListbox()->IsRunning(); }));
    }
    bool RefillEnded(winMain& window) {
        return WaitUntil([&] { return !window.ThreadRefillListbox()->IsRunning(); });
    }

    // Every file measures one second long, so its rate is its size in bytes / 125; files under
    // 1000 bytes cannot be measured ("xxx").
    void MeasureBySize() {
        AudioFileReader::OpenMovie = [](const std::filesystem::path& path, double& seconds) {
            seconds = 1.0;
            return std::filesystem::file_size(path) < 1000 ? -2 : 0;
        };
    }
    std::filesystem::path Rated(const std::string& name, int kbps) {
        return File(name, std::string(static_cast<std::size_t>(kbps) * 125, 'x'));
    }
    std::filesystem::path Unmeasurable(const std::string& name) { return File(name, "not audio\n"); }

    // The files of Globals.aFolderItems and the rows' names and rates.
    static std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (std::size_t i = 1; i < Globals::aFolderItems.size(); ++i) names.push_back(Globals::aFolderItems[i]->Name());
        return names;
    }
    static std::vector<std::string> Column(const LibraryListBox& list, int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < list.ListCount(); ++row) cells.push_back(list.Cell(row, column).toStdString());
        return cells;
    }

    UserFolders folders;
    FakeBundle bundle;
    TempDir files;
    std::vector<int> quits;
    int beeps = 0;
    // Answers each modal dialog as it shows (left open while empty).
    std::function<void(QDialog&)> answer;
    DialogAnswerer answerer{[this](QDialog& dialog) {
        if (answer) answer(dialog);
    }};
};

}  // namespace test
