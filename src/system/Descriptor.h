#pragma once

// The file-descriptor calls the system's file code shares, for POSIX and the Windows C runtime
// alike. Internal to system/.

#include <cstddef>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostra::fd {

// True when the open descriptor is a regular file (not a FIFO, device, socket or folder).
inline bool IsRegular(int fd) {
#ifdef _WIN32
    struct _stati64 info {};
    return _fstati64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
#endif
}

// Reads and writes are bounded per call, as the Windows runtime takes an unsigned count.
inline long long Read(int fd, void* buffer, std::size_t size) {
#ifdef _WIN32
    return _read(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
#else
    return ::read(fd, buffer, size);
#endif
}

inline long long Write(int fd, const void* buffer, std::size_t size) {
#ifdef _WIN32
    return _write(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
#else
    return ::write(fd, buffer, size);
#endif
}

inline int Close(int fd) {
#ifdef _WIN32
    return _close(fd);
#else
    return ::close(fd);
#endif
}

// A descriptor opened non-blocking (so that opening a FIFO cannot wait) goes back to blocking
// reads and writes once it is known to be a regular file.
inline void MakeBlocking(int fd) {
#ifndef _WIN32
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
#else
    (void)fd;
#endif
}

}  // namespace ostra::fd
