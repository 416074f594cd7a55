// The POSIX side of an image file device: positioned reads and writes, so that no shared file
// position can be disturbed, each retried after a signal and continued after a short count.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/ImageFileDeviceOs.h"
#include "system/IoError.h"

namespace ostra::native {

ImageFile::ImageFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        throw IoError(path_, SystemReason(errno));
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        throw IoError(path_, "not a regular file");
    }
}

ImageFile::~ImageFile() {
    ::close(fd_);
}

std::uint64_t ImageFile::Length() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        throw IoError(path_, SystemReason(errno));
    }
    return static_cast<std::uint64_t>(info.st_size);
}

void ImageFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw IoError(path_, SystemReason(errno));
        }
        if (got == 0) {
            throw IoError(path_, "the file ends before byte " + std::to_string(offset + done));
        }
        done += static_cast<std::size_t>(got);
    }
}

void ImageFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = ::pwrite(fd_, data.data() + done, data.size() - done,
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
    if (::fsync(fd_) != 0) {
        throw IoError(path_, SystemReason(errno));
    }
}

}  // namespace ostra::native
