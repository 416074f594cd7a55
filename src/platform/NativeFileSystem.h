#pragma once

#include "image/FileSystem.h"

namespace ostra {

// The operating system's files: POSIX on Linux, the C runtime and Win32 on Windows.
class NativeFileSystem : public FileSystem {
  public:
    std::unique_ptr<WritableFile> Create(const std::string& path) override;
    bool IsDirectory(const std::string& path) override;
    std::optional<std::uint64_t> FileLength(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override;
    std::unique_ptr<ReadableFile> OpenReadBack(const std::string& path) override;
    void Replace(const std::string& from, const std::string& to) override;
    void Remove(const std::string& path) noexcept override;
    void LeaveToSystemRoot() override;
};

}  // namespace ostra
