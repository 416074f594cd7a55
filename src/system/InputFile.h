#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ostra {

// An input file opened for reading only, closed when it goes out of scope. Only a regular file
// opens: a FIFO, device, socket or folder counts as a file that does not open, and opening never
// waits (a FIFO with no writer would otherwise block the caller for good). Offsets are 64-bit.
// Every failure in the middle of reading raises IoError naming the file; a read that meets the
// end of the file is no error. Paths are UTF-8 on every system.
class InputFile {
  public:
    // nullopt when the file cannot be opened or is not a regular file.
    static std::optional<InputFile> Open(const std::string& path);
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // The length of the open file (not of whatever the path names by now).
    std::uint64_t Length() const;
    void Seek(std::uint64_t offset);
    // Reads up to count bytes; fewer only at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    // Asks the system to forget the file's cached pages, so that the next read comes from the
    // device; clean pages only, so call it after the file was flushed.
    void DropCachedPages();
    const std::string& Path() const { return path_; }

  private:
    InputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    [[noreturn]] void Fail(int error) const;
    int fd_;
    std::string path_;
};

}  // namespace ostra
