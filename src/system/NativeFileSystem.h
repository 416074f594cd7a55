#pragma once

#include "system/FileSystem.h"

namespace ostra {

// The operating system's files: POSIX on Linux, the C runtime and Win32 on Windows.
class NativeFileSystem : public FileSystem {
  public:
    std::unique_ptr<WritableFile> CreateInPlace(const std::string& path) override;
    std::unique_ptr<WritableFile> CreateReplacement(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenReadBack(const std::string& path) override;
    bool SameFile(const std::string& a, const std::string& b) override;
    void LeaveToSystemRoot() override;
};

}  // namespace ostra
