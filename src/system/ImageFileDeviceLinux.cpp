// The POSIX side of an image file device: positioned reads and writes, so that no shared file
// position can be disturbed, each retried after a signal and continued after a short count.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/ImageFileDeviceOs.h"
#include "system/IoError.h"

namespace ostra::native {

namespace {

int Fd(std::intptr_t native) {
    return static_cast<int>(native);
}

}  // namespace

ImageFile::ImageFile(const std::string& path) : path_(path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    native_ = fd;
    if (fd < 0) {
        throw IoError(path_, SystemReason(errno));
    }
    struct stat info {};
    if (::fstat(Fd(native_), &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(Fd(native_));
        throw IoError(path_, Say("system", "not a regular file"));
    }
}

ImageFile::~ImageFile() {
    ::close(Fd(native_));
}

std::uint64_t ImageFile::Length() {
    struct stat info {};
    if (::fstat(Fd(native_), &info) != 0) {
        throw IoError(path_, SystemReason(errno));
    }
    return static_cast<std::uint64_t>(info.st_size);
}

void ImageFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::pread(Fd(native_), buffer.data() + done, buffer.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw IoError(path_, SystemReason(errno));
        }
        if (got == 0) {
            throw IoError(path_, Say("system", "the file ends before byte %1").With(offset + done));
        }
        done += static_cast<std::size_t>(got);
    }
}

void ImageFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = ::pwrite(Fd(native_), data.data() + done, data.size() - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            throw IoError(path_, SystemReason(put < 0 ? errno : ENOSPC));
        }
        done += static_cast<std::size_t>(put);
    }
}

void ImageFile::Sync() {
    if (::fsync(Fd(native_)) != 0) {
        throw IoError(path_, SystemReason(errno));
    }
}

}  // namespace ostra::native
