// Design notes:
// - Writes go straight to a file descriptor, so that "flushed" means fsync()ed to the device,
//   not just handed to a C library buffer.
// - The read-back first asks the kernel to drop the file's cached pages (they are clean after
//   fsync), so the bytes compared come from the card, not from memory.
// - Input files are opened for reading only; a directory counts as a file that does not open.
#include "platform/NativeFileSystem.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/IoError.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostra {

namespace {

#ifdef _WIN32
int OpenRead(const std::string& path) {
    return _open(path.c_str(), _O_RDONLY | _O_BINARY);
}
int OpenWrite(const std::string& path) {
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long RawRead(int fd, void* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
long long RawWrite(int fd, const void* buffer, std::size_t size) {
    return _write(fd, buffer, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
int RawSync(int fd) {
    return _commit(fd);
}
int RawClose(int fd) {
    return _close(fd);
}
void DropCache(int) {}
#else
int OpenRead(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}
int OpenWrite(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}
long long RawRead(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
long long RawWrite(int fd, const void* buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}
int RawSync(int fd) {
    return ::fsync(fd);
}
int RawClose(int fd) {
    return ::close(fd);
}
void DropCache(int fd) {
#ifdef POSIX_FADV_DONTNEED
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#else
    (void)fd;
#endif
}
#endif

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// A descriptor opened for reading, closed on every path out.
class ReadHandle : public ReadableFile {
  public:
    explicit ReadHandle(const std::string& path) : path_(path) {
        if (!IsFolder(path)) {
            fd_ = OpenRead(path);
        }
    }
    ~ReadHandle() override {
        if (fd_ >= 0) {
            RawClose(fd_);
        }
    }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Reads until capacity bytes or the end of the file.
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        std::size_t total = 0;
        while (total < capacity) {
            const long long got = RawRead(fd_, buffer + total, capacity - total);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw IoError(path_, SystemReason(errno));
            }
            if (got == 0) {
                break;
            }
            total += static_cast<std::size_t>(got);
        }
        return total;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

class NativeWritableFile : public WritableFile {
  public:
    NativeWritableFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~NativeWritableFile() override {
        if (fd_ >= 0) {
            RawClose(fd_);
        }
    }
    NativeWritableFile(const NativeWritableFile&) = delete;
    NativeWritableFile& operator=(const NativeWritableFile&) = delete;

    void Write(const std::uint8_t* data, std::size_t size) override {
        while (size > 0) {
            const long long put = RawWrite(fd_, data, size);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                // A write that stores nothing without an error means the device is full.
                Fail(put < 0 ? errno : ENOSPC);
            }
            data += put;
            size -= static_cast<std::size_t>(put);
        }
    }

    void SyncAndClose() override {
        if (RawSync(fd_) != 0) {
            Fail(errno);
        }
        const int fd = fd_;
        fd_ = -1;
        if (RawClose(fd) != 0) {
            Fail(errno);
        }
    }

  private:
    [[noreturn]] void Fail(int error) { throw IoError(path_, SystemReason(error)); }
    std::string path_;
    int fd_;
};

}  // namespace

bool NativeFileSystem::IsDirectory(const std::string& path) {
    return IsFolder(path);
}

std::unique_ptr<WritableFile> NativeFileSystem::Create(const std::string& path) {
    if (IsFolder(path)) {
        return nullptr;
    }
    const int fd = OpenWrite(path);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<NativeWritableFile>(path, fd);
}

std::optional<std::uint64_t> NativeFileSystem::FileLength(const std::string& path) {
    ReadHandle handle(path);
    if (!handle.IsOpen()) {
        return std::nullopt;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        throw IoError(path, ec.message());
    }
    return static_cast<std::uint64_t>(size);
}

namespace {

// An open handle, or nullptr when the file cannot be opened.
std::unique_ptr<ReadHandle> OpenHandle(const std::string& path) {
    auto handle = std::make_unique<ReadHandle>(path);
    return handle->IsOpen() ? std::move(handle) : nullptr;
}

}  // namespace

std::unique_ptr<ReadableFile> NativeFileSystem::OpenRead(const std::string& path) {
    return OpenHandle(path);
}

std::unique_ptr<ReadableFile> NativeFileSystem::OpenReadBack(const std::string& path) {
    auto handle = OpenHandle(path);
    if (handle) {
        // The pages are clean after the fsync, so dropping them makes the next read go to the
        // card.
        DropCache(handle->Fd());
    }
    return handle;
}

void NativeFileSystem::Replace(const std::string& from, const std::string& to) {
#ifdef _WIN32
    if (!MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw IoError(to, std::system_category().message(static_cast<int>(GetLastError())));
    }
#else
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) {
        throw IoError(to, ec.message());
    }
    // The new name must reach the card too, not only the file's content.
    const std::filesystem::path parent = std::filesystem::path(to).parent_path();
    const int dir = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
}

void NativeFileSystem::Remove(const std::string& path) noexcept {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void NativeFileSystem::LeaveToSystemRoot() {
#ifdef _WIN32
    const char* drive = std::getenv("SystemDrive");
    std::filesystem::current_path(std::string(drive != nullptr ? drive : "C:") + "\\");
#else
    std::filesystem::current_path("/");
#endif
}

}  // namespace ostra
