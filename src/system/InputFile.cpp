// Design notes:
// - A FIFO opened for reading waits for a writer, so every input is opened non-blocking and then
//   asked what it is; only a regular file is kept (and set back to blocking reads).
// - Seeks and lengths are 64-bit on every system: Windows' long is 32 bits.
// - On Windows the UTF-8 path becomes UTF-16 here, at the system boundary.
#include "system/InputFile.h"

#include <cerrno>
#include <utility>

#include "system/IoError.h"

#include "system/Descriptor.h"

#ifdef _WIN32
#include "system/NativePath.h"
#endif

namespace ostra {

namespace {

#ifdef _WIN32
int OpenDescriptor(const std::string& path) {
    return _wopen(WidePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
long long RawSeek(int fd, std::uint64_t offset) {
    return _lseeki64(fd, static_cast<long long>(offset), SEEK_SET);
}
long long RawLength(int fd) {
    struct _stati64 info {};
    return _fstati64(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
void RawDropCache(int) {}
#else
int OpenDescriptor(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
long long RawSeek(int fd, std::uint64_t offset) {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}
long long RawLength(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
void RawDropCache(int fd) {
#ifdef POSIX_FADV_DONTNEED
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#else
    (void)fd;
#endif
}
#endif

// Only a regular file opens; a FIFO opened non-blocking is told apart before anyone waits on it.
int OpenRegular(const std::string& path) {
    const int fd = OpenDescriptor(path);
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
    const long long length = RawLength(fd_);
    if (length < 0) {
        Fail(errno);
    }
    return static_cast<std::uint64_t>(length);
}

void InputFile::Seek(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX) || RawSeek(fd_, offset) < 0) {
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
    RawDropCache(fd_);
}

}  // namespace ostra
