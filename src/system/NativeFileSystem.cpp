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
// - A file added to (the log of a run of cards) is claimed as any written file is, measured once
//   claimed, and cut back to that length unless what was added reached the device whole. Its
//   adder waits a moment for another adder of it, which holds it only while adding a row.
// - The read-back must come from the card, not from memory: on Linux it first asks the kernel to
//   drop the file's cached pages (they are clean after fsync); on Windows it reads through an
//   unbuffered handle, after the write's FlushFileBuffers (_commit).
// - The rules are here, for every system; the system calls are in NativeFileSystemLinux.cpp and
//   NativeFileSystemWindows.cpp, the files handed out in NativeFiles.h.
#include "system/NativeFileSystem.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "system/Descriptor.h"
#include "system/Interruption.h"
#include "system/IoError.h"
#include "system/NativeFileSystemOs.h"
#include "system/NativeFiles.h"
#include "system/NativePath.h"

namespace ostra {

namespace native {

Replacement::Replacement(std::string userPath, int fd, std::string temporary, std::string target,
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

Replacement::~Replacement() {
    CloseQuietly();
    if (!committed_ && named_) {
        RawRemove(temporary_);
    }
    ForgetTemporary();
}

void Replacement::Commit() {
    Sync();
    if (!named_) {
        GiveName();
    }
    Close();
    PutInPlace();
    committed_ = true;
}

std::string TemporaryBeside(const std::string& target) {
    std::random_device random;
    return target + "." + std::to_string(random()) + ".tmp";
}

std::unique_ptr<InputReader> OpenInput(const std::string& path) {
    std::optional<InputFile> file = InputFile::Open(path);
    if (!file) {
        return nullptr;
    }
    return std::make_unique<InputReader>(std::move(*file));
}

}  // namespace native

std::unique_ptr<WritableFile> NativeFileSystem::CreateInPlace(const std::string& path) {
    const int fd = native::OpenInPlace(path);
    if (fd < 0) {
        return nullptr;
    }
    auto writer = std::make_unique<native::DescriptorWriter>(path, fd);
    // The writing descriptor closes at Commit; the claim lasts through the read-back.
    writer->HoldClaim(fd::Duplicate(fd));
    return writer;
}

std::unique_ptr<WritableFile> NativeFileSystem::CreateReplacement(const std::string& path) {
    const std::optional<std::string> target = native::FollowLinks(path);
    if (!target) {
        return nullptr;
    }
    return native::MakeReplacement(path, *target, unnamedTemporaries_);
}

std::unique_ptr<WritableFile> NativeFileSystem::OpenAppend(const std::string& path) {
    // Another adder (a second run keeping the same log) holds the file only while it adds a
    // row: that is waited for, a writer that keeps it longer is not.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (true) {
        try {
            const int fd = native::OpenAppend(path);
            const long long length = fd::Length(fd);
            if (length < 0) {
                const int error = errno;
                fd::Close(fd);
                throw IoError(path, SystemReason(error));
            }
            auto appender =
                std::make_unique<native::Appender>(path, fd, static_cast<std::uint64_t>(length));
            appender->HoldClaim(fd::Duplicate(fd));
            return appender;
        } catch (const FileBusy&) {
            if (std::chrono::steady_clock::now() >= giveUp) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

std::unique_ptr<ReadableFile> NativeFileSystem::OpenRead(const std::string& path) {
    return native::OpenInput(path);
}

std::uint64_t NativeFileSystem::FreeBytes(const std::string& folder) {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(FsPath(folder), error);
    if (error) {
        throw IoError(folder, error.message());
    }
    return space.available;
}

bool NativeFileSystem::Remove(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(FsPath(path), error);
    return !error;
}

std::vector<std::string> NativeFileSystem::FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(FsPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        if (it->is_regular_file(kind)) {
            names.push_back(Utf8Path(it->path().filename()));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool NativeFileSystem::MakeFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(FsPath(folder), error);
    return std::filesystem::is_directory(FsPath(folder), error);
}

FileSystem& SystemFiles() {
    static NativeFileSystem files;
    return files;
}

}  // namespace ostra
