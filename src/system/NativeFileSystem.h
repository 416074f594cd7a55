#pragma once

#include "system/FileSystem.h"

namespace ostra {

// The operating system's files: POSIX on Linux, the C runtime and Win32 on Windows.
class NativeFileSystem : public FileSystem {
  public:
    // unnamedTemporaries false: a replacement's content always goes into a named temporary
    // file, as on a file system without unnamed files (for tests of that path).
    explicit NativeFileSystem(bool unnamedTemporaries = true)
        : unnamedTemporaries_(unnamedTemporaries) {}
    std::unique_ptr<WritableFile> CreateInPlace(const std::string& path) override;
    std::unique_ptr<WritableFile> CreateReplacement(const std::string& path) override;
    std::unique_ptr<WritableFile> OpenAppend(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenReadBack(const std::string& path) override;
    std::uint64_t FreeBytes(const std::string& folder) override;
    bool Remove(const std::string& path) override;
    std::vector<std::string> FilesIn(const std::string& folder) override;
    bool MakeFolders(const std::string& folder) override;
    bool SameFile(const std::string& a, const std::string& b) override;
    void LeaveToSystemRoot() override;

  private:
    bool unnamedTemporaries_;
};

// The system's files, for reads where no caller chose a file system of its own.
FileSystem& SystemFiles();

}  // namespace ostra
