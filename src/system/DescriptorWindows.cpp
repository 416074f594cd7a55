// The C runtime's descriptors; paths go to it as UTF-16, so that a name outside the ANSI code
// page opens too.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

#include "system/Descriptor.h"
#include "system/NativePathWindows.h"

namespace ostra::fd {

int OpenForReading(const std::string& path) {
    return _wopen(WidePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool IsRegular(int fd) {
    struct _stati64 info {};
    return _fstati64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

long long Read(int fd, void* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}

long long Write(int fd, const void* buffer, std::size_t size) {
    return _write(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}

long long Seek(int fd, std::uint64_t offset) {
    return _lseeki64(fd, static_cast<long long>(offset), SEEK_SET);
}

long long Length(int fd) {
    struct _stati64 info {};
    return _fstati64(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

int Truncate(int fd, std::uint64_t length) {
    return _chsize_s(fd, static_cast<long long>(length)) == 0 ? 0 : -1;
}

int Sync(int fd) {
    return _commit(fd);
}

int Duplicate(int fd) {
    return _dup(fd);
}

int Close(int fd) {
    return _close(fd);
}

// The C runtime opens nothing non-blocking.
void MakeBlocking(int) {}

// An unbuffered handle reads past the cache instead (NativeFileSystemWindows.cpp).
void DropCachedPages(int) {}

}  // namespace ostra::fd
