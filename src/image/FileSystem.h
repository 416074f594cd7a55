#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostra {

// A file being written. Every failure raises IoError naming the file and the system's reason.
class WritableFile {
  public:
    virtual ~WritableFile() = default;
    virtual void Write(const std::uint8_t* data, std::size_t size) = 0;
    // Pushes everything to the device (not just the cache) and closes the file.
    virtual void SyncAndClose() = 0;
};

// A file being read back. Read fills up to size bytes, fewer only at the end of the file;
// a failure raises IoError.
class ReadableFile {
  public:
    virtual ~ReadableFile() = default;
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t size) = 0;
};

// The raw file work of the card image writer, narrow enough that a test can make any single
// step fail: the Nth write, the flush, the read-back, a flipped bit.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Creates or truncates path for writing only; nullptr when it cannot be created.
    virtual std::unique_ptr<WritableFile> Create(const std::string& path) = 0;
    // True when path names a folder, which no file can replace.
    virtual bool IsDirectory(const std::string& path) = 0;
    // The length of an existing file, or nullopt when it cannot be opened.
    virtual std::optional<std::uint64_t> FileLength(const std::string& path) = 0;
    // Opens an existing file for reading only; nullptr when it cannot be opened.
    virtual std::unique_ptr<ReadableFile> OpenRead(const std::string& path) = 0;
    // Opens the file to read it as it lies on the device (its cached pages dropped first where
    // the system allows); nullptr when it cannot be opened.
    virtual std::unique_ptr<ReadableFile> OpenReadBack(const std::string& path) = 0;
    // Puts from in the place of to in one step, replacing any file there.
    virtual void Replace(const std::string& from, const std::string& to) = 0;
    // Removes a file if it is there; never fails.
    virtual void Remove(const std::string& path) noexcept = 0;
    // Makes the root of the system drive the current directory, so the card is not held busy.
    virtual void LeaveToSystemRoot() = 0;
};

}  // namespace ostra
