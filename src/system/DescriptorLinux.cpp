#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/Descriptor.h"

namespace ostra::fd {

int OpenForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

bool IsRegular(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

long long Read(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

long long Write(int fd, const void* buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}

long long Seek(int fd, std::uint64_t offset) {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}

long long Length(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

int Truncate(int fd, std::uint64_t length) {
    return ::ftruncate(fd, static_cast<off_t>(length));
}

int Sync(int fd) {
    return ::fsync(fd);
}

int Duplicate(int fd) {
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

int Close(int fd) {
    return ::close(fd);
}

void MakeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
}

void DropCachedPages(int fd) {
#ifdef POSIX_FADV_DONTNEED
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#else
    (void)fd;
#endif
}

}  // namespace ostra::fd
