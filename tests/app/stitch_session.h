// Steps of the program's tests that run a stitch: the window opened with files listed, the save
// dialog answered, a seam on every write and on the first write into a join's temporary file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QFileDialog>

#include "app/startup.h"
#include "filelist/win_main.h"
#include "framework/thread.h"
#include "runtime/binary_stream.h"
#include "runtime/replacement_file.h"
#include "tests/qt_support/qt_test_support.h"

namespace test {

// Hands files to the program as at its start and waits until its window shows them measured;
// nullptr when it does not.
inline winMain* OpenWindowListing(const std::vector<std::filesystem::path>& files) {
    QStringList paths;
    for (const std::filesystem::path& file : files) paths << QString::fromStdString(file.string());
    Startup::RaiseStartEvents(paths);
    if (!WaitUntil([] { return winMain::Existing() != nullptr && winMain::Existing()->isVisible(); })) return nullptr;
    winMain* window = winMain::Existing();
    return WaitUntil([&] { return !window->ThreadRefillListbox()->IsRunning(); }) ? window : nullptr;
}

// Answers a save dialog with output; false for any other dialog.
inline bool SaveInto(QDialog& dialog, const std::filesystem::path& output) {
    auto* save = qobject_cast<QFileDialog*>(&dialog);
    if (save == nullptr) return false;
    save->selectFile(QString::fromStdString(output.string()));
    static_cast<QDialog*>(save)->accept();
    return true;
}

// While it lives, every write of a binary stream first calls beforeWrite with its file's path.
class WriteSeam {
public:
    explicit WriteSeam(std::function<void(const std::filesystem::path& path)> beforeWrite) {
        BinaryStream::WriteFunction = [beforeWrite = std::move(beforeWrite)](int fd, const void* data, std::size_t size,
                                                                             off_t offset) -> ssize_t {
            beforeWrite(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)));
            return ::pwrite(fd, data, size, offset);
        };
    }
    ~WriteSeam() { BinaryStream::WriteFunction = nullptr; }
    WriteSeam(const WriteSeam&) = delete;
    WriteSeam& operator=(const WriteSeam&) = delete;
};

// While it lives, the first write into the temporary file of a join into output calls
// onFirstWrite once; Temporary() then names that file.
class FirstTemporaryWrite {
public:
    FirstTemporaryWrite(const std::filesystem::path& output, std::function<void()> onFirstWrite)
        : seam_([this, prefix = ReplacementPrefix(output, ".stitch-"), onFirstWrite = std::move(onFirstWrite)](
                    const std::filesystem::path& path) {
              if (!temporary_.empty() || !path.filename().string().starts_with(prefix)) return;
              temporary_ = path;
              onFirstWrite();
          }) {}
    // Empty until the first write.
    const std::filesystem::path& Temporary() const { return temporary_; }

private:
    std::filesystem::path temporary_;
    WriteSeam seam_;
};

}  // namespace test
