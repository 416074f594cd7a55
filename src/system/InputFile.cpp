// Design notes:
// - A FIFO opened for reading waits for a writer, so every input is opened non-blocking and then
//   asked what it is; only a regular file is kept (and set back to blocking reads).
// - Seeks and lengths are 64-bit on every system: Windows' long is 32 bits.
// - On Windows the UTF-8 path becomes UTF-16 at the system boundary, in DescriptorWindows.cpp.
#include "system/InputFile.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "system/IoError.h"

#include "system/Descriptor.h"

namespace ostra {

namespace {

// Only a regular file opens; a FIFO opened non-blocking is told apart before anyone waits on it.
int OpenRegular(const std::string& path) {
    const int fd = fd::OpenForReading(path);
    if (fd < 0) {
        return -1;
    }
    if (!fd::IsRegular(fd)) {
        fd::Close(fd);
        return -1;
    }
    fd::MakeBlocking(fd);
    return fd;
}

}  // namespace

std::optional<InputFile> InputFile::Open(const std::string& path) {
    const int fd = OpenRegular(path);
    if (fd < 0) {
        return std::nullopt;
    }
    return InputFile(fd, path);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            fd::Close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

InputFile::~InputFile() {
    if (fd_ >= 0) {
        fd::Close(fd_);
    }
}

void InputFile::Fail(int error) const {
    throw IoError(path_, SystemReason(error));
}

std::uint64_t InputFile::Length() const {
    const long long length = fd::Length(fd_);
    if (length < 0) {
        Fail(errno);
    }
    return static_cast<std::uint64_t>(length);
}

void InputFile::Seek(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX) || fd::Seek(fd_, offset) < 0) {
        Fail(offset > static_cast<std::uint64_t>(INT64_MAX) ? EINVAL : errno);
    }
}

std::size_t InputFile::Read(void* buffer, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t total = 0;
    while (total < count) {
        const long long got = fd::Read(fd_, bytes + total, count - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail(errno);
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return total;
}

void InputFile::DropCachedPages() {
    fd::DropCachedPages(fd_);
}

}  // namespace ostra
