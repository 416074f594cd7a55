#include "common/StdFile.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <utility>

#include "common/IoError.h"

namespace ostra {

std::optional<StdInputFile> StdInputFile::Open(const std::string& path) {
    // A directory opens for reading on some systems but cannot be read: not openable here.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return std::nullopt;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    return StdInputFile(file, path);
}

StdInputFile::StdInputFile(StdInputFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)) {}

StdInputFile& StdInputFile::operator=(StdInputFile&& other) noexcept {
    if (this != &other) {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

StdInputFile::~StdInputFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void StdInputFile::Fail() const {
    throw IoError(path_, SystemReason(errno));
}

std::uint64_t StdInputFile::Length() {
    errno = 0;
    const long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) {
        Fail();
    }
    const long end = std::ftell(file_);
    if (end < 0 || std::fseek(file_, here, SEEK_SET) != 0) {
        Fail();
    }
    return static_cast<std::uint64_t>(end);
}

void StdInputFile::Seek(std::uint64_t offset) {
    errno = 0;
    if (offset > static_cast<std::uint64_t>(LONG_MAX) ||
        std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
        Fail();
    }
}

std::size_t StdInputFile::Read(void* buffer, std::size_t count) {
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, count, file_);
    if (got < count && std::ferror(file_) != 0) {
        Fail();
    }
    return got;
}

}  // namespace ostra
