// The Win32 side of the native file system: the in-place file is opened without sharing its
// writing, a replacement takes the old file's place with ReplaceFileW, and the read-back goes
// through an unbuffered handle.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "system/AlignedChunkReader.h"
#include "system/Descriptor.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"
#include "system/NativeFileSystemOs.h"
#include "system/NativeFiles.h"
#include "system/NativePathWindows.h"

namespace ostra {

namespace {

std::string LastSystemError() {
    return SystemMessage(GetLastError());
}

}  // namespace

namespace native {

int OpenInPlace(const std::string& path) {
    int fd = -1;
    const errno_t failed =
        _wsopen_s(&fd, WidePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (failed != 0) {
        if (_doserrno == ERROR_SHARING_VIOLATION) {
            throw FileBusy(path);
        }
        return -1;
    }
    if (!fd::IsRegular(fd) || _chsize_s(fd, 0) != 0) {
        fd::Close(fd);
        return -1;
    }
    return fd;
}

int OpenAppend(const std::string& path) {
    const std::wstring wide = WidePath(path);
    int fd = -1;
    const errno_t failed =
        _wsopen_s(&fd, wide.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (failed != 0) {
        if (_doserrno == ERROR_SHARING_VIOLATION) {
            throw FileBusy(path);
        }
        // A folder refuses to open for writing: it is no file, whatever the runtime says.
        struct _stati64 info {};
        if (_wstati64(wide.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG) {
            throw NotAFile(path);
        }
        throw IoError(path, SystemReason(failed));
    }
    if (!fd::IsRegular(fd)) {
        fd::Close(fd);
        throw NotAFile(path);
    }
    return fd;
}

void RawRemove(const std::string& path) {
    _wunlink(WidePath(path).c_str());
}

void Replacement::PutInPlace() {
    // ReplaceFileW keeps the old file's attributes and security descriptor.
    const std::wstring from = WidePath(temporary_);
    const std::wstring to = WidePath(target_);
    const bool moved = targetExists_
                           ? ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                           : MoveFileExW(from.c_str(), to.c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved) {
        throw IoError(UserPath(), LastSystemError());
    }
}
void Replacement::GiveName() {}

// MinGW's std::filesystem has no symbolic links, and a Windows save dialog resolves them.
std::optional<std::string> FollowLinks(const std::string& path) {
    return path;
}

std::unique_ptr<WritableFile> MakeReplacement(const std::string& userPath,
                                              const std::string& target, bool) {
    const std::wstring wide = WidePath(target);
    struct _stati64 old {};
    const bool exists = _wstati64(wide.c_str(), &old) == 0;
    if (exists) {
        if ((old.st_mode & _S_IFMT) != _S_IFREG) {
            return nullptr;
        }
        const int probe = _wopen(wide.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
        if (probe < 0) {
            return nullptr;
        }
        _close(probe);
    }
    const std::string temporary = TemporaryBeside(target);
    const int fd =
        _wopen(WidePath(temporary).c_str(),
               _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<Replacement>(userPath, fd, temporary, target, exists, false);
}

}  // namespace native

namespace {

// Reads a file past the system's cache, from the device: FILE_FLAG_NO_BUFFERING wants every
// read sector-aligned, so the chunks come whole into an aligned buffer.
class UnbufferedReader : public AlignedChunkReader {
  public:
    UnbufferedReader(std::string path, HANDLE handle)
        : AlignedChunkReader(static_cast<std::uint8_t*>(_aligned_malloc(kChunk, kAlign))),
          path_(std::move(path)),
          handle_(handle) {
        if (Buffer() == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~UnbufferedReader() override {
        CloseHandle(handle_);
        _aligned_free(Buffer());
    }
    UnbufferedReader(const UnbufferedReader&) = delete;
    UnbufferedReader& operator=(const UnbufferedReader&) = delete;

    std::uint64_t Length() override {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(handle_, &size)) {
            throw IoError(path_, LastSystemError());
        }
        return static_cast<std::uint64_t>(size.QuadPart);
    }

  private:
    std::size_t ReadChunk(std::uint8_t* buffer, std::size_t size) override {
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, static_cast<DWORD>(size), &got, nullptr)) {
            throw IoError(path_, LastSystemError());
        }
        return got;
    }

    std::string path_;
    HANDLE handle_;
};

// The volume and file index that name a file whatever path leads to it.
std::optional<std::tuple<DWORD, DWORD, DWORD>> FileIdentity(const std::string& path) {
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) {
        return std::nullopt;
    }
    return std::make_tuple(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
}

}  // namespace

std::unique_ptr<ReadableFile> NativeFileSystem::OpenReadBack(const std::string& path) {
    // The writer still holds the file (that keeps other writers out), so its writing is shared.
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<UnbufferedReader>(path, handle);
}

bool NativeFileSystem::SameFile(const std::string& a, const std::string& b) {
    const auto first = FileIdentity(a);
    return first && first == FileIdentity(b);
}

void NativeFileSystem::LeaveToSystemRoot() {
    const char* drive = std::getenv("SystemDrive");
    std::filesystem::current_path(std::string(drive != nullptr ? drive : "C:") + "\\");
}

}  // namespace ostra
