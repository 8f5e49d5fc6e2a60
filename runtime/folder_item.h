// A file reference: a path with the framework's file queries and openers.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "runtime/binary_stream.h"

class FolderItem {
public:
    explicit FolderItem(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& Path() const { return path_; }
    // The last path component, extension included.
    std::string Name() const { return path_.filename().string(); }
    std::string AbsolutePath() const;
    FolderItem Parent() const { return FolderItem(path_.parent_path()); }
    FolderItem Child(const std::string& name) const { return FolderItem(path_ / name); }

    bool Exists() const;
    bool Directory() const;
    // The file's immutable attribute.
    bool Locked() const;
    // Access for the running user.
    bool IsReadable() const;
    bool IsWriteable() const;

    // Nullptr on failure.
    std::unique_ptr<BinaryStream> OpenAsBinaryFile(bool writable) const { return BinaryStream::Open(path_, writable); }
    std::unique_ptr<BinaryStream> CreateBinaryFile() const { return BinaryStream::Create(path_); }
    // Appends text and a line end, creating the file; NilObjectException when it cannot be opened.
    void AppendLineToTextFile(const std::string& text) const;

    // Test seam: replaces the access(2) check (mode R_OK or W_OK) for every file; empty restores it.
    static std::function<bool(const std::filesystem::path&, int mode)> AccessCheck;
    // Test seam: replaces the immutable-attribute query.
    static std::function<bool(const std::filesystem::path&)> LockedCheck;

private:
    std::filesystem::path path_;
};
