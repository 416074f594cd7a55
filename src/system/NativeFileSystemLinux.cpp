// The POSIX side of the native file system: the writer's claim is an open file description
// lock, a replacement is written in an unnamed file where the file system has them, and the
// read-back drops the file's cached pages first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "system/Descriptor.h"
#include "system/Interruption.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"
#include "system/NativeFileSystemOs.h"
#include "system/NativeFiles.h"
#include "system/NativePath.h"

namespace ostra {

namespace native {

namespace {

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

}  // namespace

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

int OpenAppend(const std::string& path) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        // A FIFO without a reader refuses a non-blocking open: it is still no file.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            throw NotAFile(path);
        }
        throw IoError(path, SystemReason(error));
    }
    if (!fd::IsRegular(fd)) {
        ::close(fd);
        throw NotAFile(path);
    }
    if (!Claim(fd)) {
        ::close(fd);
        throw FileBusy(path);
    }
    fd::MakeBlocking(fd);
    return fd;
}

void RawRemove(const std::string& path) {
    ::unlink(path.c_str());
}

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

// A loop of links, or a link that cannot be read, cannot be followed.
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

namespace {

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

}  // namespace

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
    replacement->HoldClaim(fd::Duplicate(fd));
    return replacement;
}

}  // namespace native

std::unique_ptr<ReadableFile> NativeFileSystem::OpenReadBack(const std::string& path) {
    auto reader = native::OpenInput(path);
    if (reader) {
        // The pages are clean after the fsync, so dropping them makes the next read go to the
        // card.
        reader->File().DropCachedPages();
    }
    return reader;
}

bool NativeFileSystem::SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void NativeFileSystem::LeaveToSystemRoot() {
    std::filesystem::current_path("/");
}

}  // namespace ostra
