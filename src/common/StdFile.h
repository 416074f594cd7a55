#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace ostra {

// A file opened for reading only, closed when it goes out of scope. Every failure in the middle
// of reading raises IoError naming the file; a read that meets the end of the file is no error.
class StdInputFile {
  public:
    // nullopt when the file cannot be opened (missing, a directory, no access).
    static std::optional<StdInputFile> Open(const std::string& path);
    StdInputFile(StdInputFile&& other) noexcept;
    StdInputFile& operator=(StdInputFile&& other) noexcept;
    StdInputFile(const StdInputFile&) = delete;
    ~StdInputFile();

    std::uint64_t Length();
    void Seek(std::uint64_t offset);
    // Reads up to count bytes; fewer only at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    const std::string& Path() const { return path_; }

  private:
    StdInputFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
    [[noreturn]] void Fail() const;
    std::FILE* file_;
    std::string path_;
};

}  // namespace ostra
