#pragma once

// The files NativeFileSystem hands out, shared by NativeFileSystem.cpp and its per-system files
// (NativeFileSystemLinux.cpp, NativeFileSystemWindows.cpp). Internal to system/.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "system/Descriptor.h"
#include "system/FileSystem.h"
#include "system/InputFile.h"
#include "system/IoError.h"

namespace ostra::native {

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
        if (fd::Sync(fd_) != 0) {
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

// A file being added to. What was added stays only once it is on the device: destroyed before
// its Commit has pushed it there, the file is cut back to the length it had when opened, so a
// row cut off by a full disk or a failed flush leaves no part of itself.
class Appender : public DescriptorWriter {
  public:
    Appender(std::string userPath, int fd, std::uint64_t length)
        : DescriptorWriter(std::move(userPath), fd), length_(length) {}
    ~Appender() override {
        if (!committed_ && Descriptor() >= 0) {
            // A destructor has no one to tell when the cut fails.
            (void)fd::Truncate(Descriptor(), length_);
            (void)fd::Sync(Descriptor());
        }
    }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    void Commit() override {
        Sync();
        committed_ = true;
        Close();
    }

  private:
    std::uint64_t length_;
    bool committed_ = false;
};

// What is said of a folder, device or FIFO where a regular file is wanted.
inline IoError NotAFile(const std::string& path) {
    return IoError(path, Say("system", "it is not a file"));
}

// The new content of a file, beside it until it is complete: in a file without a name where
// the system has them (so that nothing is left whenever the process dies), else in a temporary
// file. At commit it takes the temporary name and then the target's.
class Replacement : public DescriptorWriter {
  public:
    Replacement(std::string userPath, int fd, std::string temporary, std::string target,
                bool targetExists, bool unnamed);
    ~Replacement() override;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void Commit() override;

  private:
    // Each system's own: a name for the unnamed file, and the step into the target's place.
    void GiveName();
    void PutInPlace();

    std::string temporary_;
    std::string target_;
    bool targetExists_;
    bool named_;
    bool committed_ = false;
};

// A name beside target that no one else uses.
std::string TemporaryBeside(const std::string& target);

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

// nullptr when the file cannot be opened or is not a regular file.
std::unique_ptr<InputReader> OpenInput(const std::string& path);

}  // namespace ostra::native
