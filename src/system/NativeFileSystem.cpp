// Design notes:
// - Writes go straight to a file descriptor, so that "flushed" means fsync()ed to the device,
//   not just handed to a C library buffer.
// - Nothing is opened in a way that can wait: outputs are opened non-blocking and asked what
//   they are before anything is truncated, so a FIFO or device at the path is left alone.
// - A replacement is written beside the file it replaces (after following symbolic links, so
//   the link stays and its target is replaced), takes over the old file's permission bits
//   before any content goes in, and is renamed over the old file only when complete. Whether
//   the user may replace the file is decided by opening it for writing, as a plain save would:
//   the folder's permissions alone would let anyone replace a write-protected file.
// - Errors always name the user's path; the temporary name means nothing to them.
// - One writer at a time: two programs writing one card at once would leave it holding an image
//   spliced from both. On Linux the writer takes an open file description lock on the file
//   before it truncates anything (and, for a replacement, on both the old file and the new one,
//   which takes its name), and holds it through the read-back on a descriptor of its own; a
//   second writer is refused at once. On Windows the in-place file is opened without sharing
//   its writing, as the recorder's own tools did; the handle kept for the read-back holds it.
// - The read-back must come from the card, not from memory: on Linux it first asks the kernel to
//   drop the file's cached pages (they are clean after fsync); on Windows it reads through an
//   unbuffered handle, after the write's FlushFileBuffers (_commit).
#include "system/NativeFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "system/InputFile.h"
#include "system/Interruption.h"
#include "system/IoError.h"
#include "system/NativePath.h"

#include "system/Descriptor.h"

#ifdef _WIN32
#include <share.h>
#include <windows.h>
#else
#include <climits>
#endif

namespace ostra {

namespace {

#ifdef _WIN32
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
int RawSync(int fd) {
    return _commit(fd);
}
void RawRemove(const std::string& path) {
    _wunlink(WidePath(path).c_str());
}
std::string LastSystemError() {
    return SystemMessage(GetLastError());
}
int Duplicate(int fd) {
    return _dup(fd);
}
#else
// Takes the whole file for this writer. The lock belongs to the open file description, so it
// holds against other descriptors of this process too, and lasts while any descriptor of that
// description is open. False only when another writer holds it: a file system without locks
// does not stop the write.
bool Claim(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0 || (errno != EAGAIN && errno != EACCES);
}
int Duplicate(int fd) {
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}
int OpenInPlace(const std::string& path) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return -1;
    }
    if (!fd::IsRegular(fd)) {
        ::close(fd);
        return -1;
    }
    if (!Claim(fd)) {
        ::close(fd);
        throw FileBusy(path);
    }
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    fd::MakeBlocking(fd);
    return fd;
}
int RawSync(int fd) {
    return ::fsync(fd);
}
void RawRemove(const std::string& path) {
    ::unlink(path.c_str());
}
#endif

// Descriptors that keep a file claimed against other writers until the write is over.
class Claims {
  public:
    Claims() = default;
    ~Claims() {
        for (const int fd : fds_) {
            fd::Close(fd);
        }
    }
    Claims(const Claims&) = delete;
    Claims& operator=(const Claims&) = delete;
    void Keep(int fd) {
        if (fd >= 0) {
            fds_.push_back(fd);
        }
    }

  private:
    std::vector<int> fds_;
};

// A descriptor being written; errors name the user's path.
class DescriptorWriter : public WritableFile {
  public:
    DescriptorWriter(std::string userPath, int fd) : userPath_(std::move(userPath)), fd_(fd) {}
    ~DescriptorWriter() override { CloseQuietly(); }
    DescriptorWriter(const DescriptorWriter&) = delete;
    DescriptorWriter& operator=(const DescriptorWriter&) = delete;

    void Write(const std::uint8_t* data, std::size_t size) override {
        while (size > 0) {
            const long long put = fd::Write(fd_, data, size);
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

    // Keeps fd, a descriptor of a claimed file, open until this writer is destroyed.
    void HoldClaim(int fd) { claims_.Keep(fd); }

    void Commit() override {
        Sync();
        Close();
    }

  protected:
    void Sync() {
        if (RawSync(fd_) != 0) {
            Fail(errno);
        }
    }
    void Close() {
        const int fd = std::exchange(fd_, -1);
        if (fd::Close(fd) != 0) {
            Fail(errno);
        }
    }
    int Descriptor() const { return fd_; }
    [[noreturn]] void Fail(int error) const { throw IoError(userPath_, SystemReason(error)); }
    void CloseQuietly() noexcept {
        if (fd_ >= 0) {
            fd::Close(std::exchange(fd_, -1));
        }
    }
    const std::string& UserPath() const { return userPath_; }

  private:
    std::string userPath_;
    int fd_;
    Claims claims_;
};

// The new content of a file, beside it until it is complete: in a file without a name where
// the system has them (so that nothing is left whenever the process dies), else in a temporary
// file. At commit it takes the temporary name and then the target's.
class Replacement : public DescriptorWriter {
  public:
    Replacement(std::string userPath, int fd, std::string temporary, std::string target,
                bool targetExists, bool unnamed)
        : DescriptorWriter(std::move(userPath), fd),
          temporary_(std::move(temporary)),
          target_(std::move(target)),
          targetExists_(targetExists),
          named_(!unnamed) {
        if (named_) {
            NoteTemporary(temporary_);
        }
    }
    ~Replacement() override {
        CloseQuietly();
        if (!committed_ && named_) {
            RawRemove(temporary_);
        }
        ForgetTemporary();
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void Commit() override {
        Sync();
        if (!named_) {
            GiveName();
        }
        Close();
        PutInPlace();
        committed_ = true;
    }

  private:
    void GiveName();
    void PutInPlace();

    std::string temporary_;
    std::string target_;
    bool targetExists_;
    bool named_;
    bool committed_ = false;
};

#ifdef _WIN32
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
#else
void Replacement::GiveName() {
    NoteTemporary(temporary_);
    const std::string self = "/proc/self/fd/" + std::to_string(Descriptor());
    // Through /proc anyone may link the file; without it, only a privileged process may.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        ::linkat(Descriptor(), "", AT_FDCWD, temporary_.c_str(), AT_EMPTY_PATH) != 0) {
        ForgetTemporary();
        Fail(errno);
    }
    named_ = true;
}

void Replacement::PutInPlace() {
    (void)targetExists_;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail(errno);
    }
    // The new name must reach the card too, not only the file's content.
    const std::string parent = FsPath(target_).parent_path().string();
    const int dir = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
#endif

// A name beside target that no one else uses.
std::string TemporaryBeside(const std::string& target) {
    std::random_device random;
    return target + "." + std::to_string(random()) + ".tmp";
}

#ifdef _WIN32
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
#else
// The file a chain of symbolic links ends at (path itself when it is none); nullopt for a loop
// or a link that cannot be read.
std::optional<std::string> FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(target);
        current = next.is_absolute()
                      ? target
                      : (std::filesystem::path(current).parent_path() / next).string();
    }
    return std::nullopt;
}

// Temporary files of ours that an earlier save of target left behind when it died: the names
// only we make ("record.bin.<digits>.tmp"). One that another writer still holds is left alone.
void RemoveLeftovers(const std::string& target) {
    namespace fs = std::filesystem;
    const fs::path path(target);
    const std::string prefix = path.filename().string() + ".";
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(
             path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        const std::string middle = name.size() > prefix.size() + 4
                                       ? name.substr(prefix.size(), name.size() - prefix.size() - 4)
                                       : "";
        if (name.rfind(prefix, 0) != 0 || name.compare(name.size() - 4, 4, ".tmp") != 0 ||
            middle.empty() || middle.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (fd::IsRegular(fd) && Claim(fd)) {
            ::unlink(entry.path().c_str());
        }
        ::close(fd);
    }
}

// A file for the new content: without a name in target's folder where the file system has
// them, else under a temporary name. -1 when neither can be made.
int OpenNewContent(const std::string& target, const std::string& temporary, mode_t mode,
                   bool unnamedAllowed, bool& unnamed) {
    unnamed = false;
    if (unnamedAllowed) {
        const std::string parent = FsPath(target).parent_path().string();
        const int fd =
            ::open(parent.empty() ? "." : parent.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            unnamed = true;
            return fd;
        }
    }
    return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

std::unique_ptr<WritableFile> MakeReplacement(const std::string& userPath,
                                              const std::string& target, bool unnamedAllowed) {
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        return nullptr;
    }
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            return nullptr;
        }
    }
    // Opening the old file for writing asks whether the user may replace it; the descriptor
    // then keeps it claimed.
    const int oldFd =
        exists ? ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (exists && oldFd < 0) {
        return nullptr;
    }
    if (exists && !Claim(oldFd)) {
        ::close(oldFd);
        throw FileBusy(userPath);
    }
    // The old file is ours now: what earlier saves of it left behind can go.
    RemoveLeftovers(target);
    const std::string temporary = TemporaryBeside(target);
    // Private until it has the old file's mode; a new file gets the usual 0666 less the umask.
    bool unnamed = false;
    const int fd = OpenNewContent(target, temporary, exists ? 0600 : 0666, unnamedAllowed, unnamed);
    if (fd < 0) {
        if (oldFd >= 0) {
            ::close(oldFd);
        }
        return nullptr;
    }
    // The new file is claimed before it takes the name.
    Claim(fd);
    if (exists) {
        // Owner first: changing it may clear the set-id bits that the mode then restores. Only
        // root may give a file away, so a failure here is the normal case for everyone else.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    auto replacement =
        std::make_unique<Replacement>(userPath, fd, temporary, target, exists, unnamed);
    replacement->HoldClaim(oldFd);
    replacement->HoldClaim(Duplicate(fd));
    return replacement;
}
#endif

// An input file as the writer reads it.
class InputReader : public ReadableFile {
  public:
    explicit InputReader(InputFile file) : file_(std::move(file)) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
        return file_.Read(buffer, size);
    }
    std::uint64_t Length() override { return file_.Length(); }
    InputFile& File() { return file_; }

  private:
    InputFile file_;
};

std::unique_ptr<InputReader> OpenInput(const std::string& path) {
    std::optional<InputFile> file = InputFile::Open(path);
    if (!file) {
        return nullptr;
    }
    return std::make_unique<InputReader>(std::move(*file));
}

}  // namespace

std::unique_ptr<WritableFile> NativeFileSystem::CreateInPlace(const std::string& path) {
    const int fd = OpenInPlace(path);
    if (fd < 0) {
        return nullptr;
    }
    auto writer = std::make_unique<DescriptorWriter>(path, fd);
    // The writing descriptor closes at Commit; the claim lasts through the read-back.
    writer->HoldClaim(Duplicate(fd));
    return writer;
}

std::unique_ptr<WritableFile> NativeFileSystem::CreateReplacement(const std::string& path) {
    const std::optional<std::string> target = FollowLinks(path);
    if (!target) {
        return nullptr;
    }
    return MakeReplacement(path, *target, unnamedTemporaries_);
}

std::unique_ptr<ReadableFile> NativeFileSystem::OpenRead(const std::string& path) {
    return OpenInput(path);
}

#ifdef _WIN32
namespace {

// Reads a file past the system's cache, from the device: FILE_FLAG_NO_BUFFERING wants every
// read sector-aligned in buffer, offset and size, so whole aligned chunks are read into one
// aligned buffer (the last one comes back short at the end of the file) and handed out from it.
class UnbufferedReader : public ReadableFile {
  public:
    static constexpr std::size_t kAlign = 4096;  // covers 512-byte and 4K-sector devices
    static constexpr std::size_t kChunk = 256 * kAlign;

    UnbufferedReader(std::string path, HANDLE handle)
        : path_(std::move(path)),
          handle_(handle),
          buffer_(static_cast<std::uint8_t*>(_aligned_malloc(kChunk, kAlign))) {
        if (buffer_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~UnbufferedReader() override {
        CloseHandle(handle_);
        _aligned_free(buffer_);
    }
    UnbufferedReader(const UnbufferedReader&) = delete;
    UnbufferedReader& operator=(const UnbufferedReader&) = delete;

    std::size_t Read(std::uint8_t* out, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            if (next_ == filled_) {
                if (ended_ || !Refill()) {
                    break;
                }
            }
            const std::size_t take = std::min(size - done, filled_ - next_);
            std::memcpy(out + done, buffer_ + next_, take);
            next_ += take;
            done += take;
        }
        return done;
    }
    std::uint64_t Length() override {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(handle_, &size)) {
            throw IoError(path_, LastSystemError());
        }
        return static_cast<std::uint64_t>(size.QuadPart);
    }

  private:
    bool Refill() {
        DWORD got = 0;
        if (!ReadFile(handle_, buffer_, static_cast<DWORD>(kChunk), &got, nullptr)) {
            throw IoError(path_, LastSystemError());
        }
        next_ = 0;
        filled_ = got;
        ended_ = got < kChunk;
        return got > 0;
    }

    std::string path_;
    HANDLE handle_;
    std::uint8_t* buffer_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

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
#else
std::unique_ptr<ReadableFile> NativeFileSystem::OpenReadBack(const std::string& path) {
    auto reader = OpenInput(path);
    if (reader) {
        // The pages are clean after the fsync, so dropping them makes the next read go to the
        // card.
        reader->File().DropCachedPages();
    }
    return reader;
}
#endif

#ifdef _WIN32
namespace {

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

bool NativeFileSystem::SameFile(const std::string& a, const std::string& b) {
    const auto first = FileIdentity(a);
    return first && first == FileIdentity(b);
}
#else
bool NativeFileSystem::SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
#endif

void NativeFileSystem::LeaveToSystemRoot() {
#ifdef _WIN32
    const char* drive = std::getenv("SystemDrive");
    std::filesystem::current_path(std::string(drive != nullptr ? drive : "C:") + "\\");
#else
    std::filesystem::current_path("/");
#endif
}

}  // namespace ostra
