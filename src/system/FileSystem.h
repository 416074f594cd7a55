#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostra {

// A file being written. Every failure raises IoError naming the path the user chose (never a
// temporary name) and the system's reason. Destroyed without Commit, it leaves nothing new
// behind that was not there before, except what an in-place write already overwrote. From its
// creation until it is destroyed (after Commit too, so that a read-back is covered) no other
// writer may create the same file: that one is refused with FileBusy.
class WritableFile {
  public:
    virtual ~WritableFile() = default;
    virtual void Write(const std::uint8_t* data, std::size_t size) = 0;
    // Pushes everything to the device (not just the cache) and closes the file; a replacement
    // then takes the place of the old file in one step.
    virtual void Commit() = 0;
};

// An input file. Read fills up to size bytes, fewer only at the end of the file; a failure
// raises IoError.
class ReadableFile {
  public:
    virtual ~ReadableFile() = default;
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t size) = 0;
    // The length of the open file.
    virtual std::uint64_t Length() = 0;
};

// The raw file work of the card image writer, narrow enough that a test can make any single
// step fail: the Nth write, the flush, the read-back, a flipped bit. Paths are UTF-8.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Creates or truncates the file at path, to be written in place. nullptr when it cannot be
    // created, or when something other than a regular file lies there (a folder, a device, a
    // FIFO): nothing there is changed then. FileBusy when another writer has the file.
    virtual std::unique_ptr<WritableFile> CreateInPlace(const std::string& path) = 0;
    // A new file that replaces the one at path when committed; a symbolic link at path is
    // followed, so its target is replaced and the link stays. The replacement keeps the old
    // file's permission bits (and its owner and group where the system allows). nullptr, with
    // nothing changed, when what lies at path is not a regular file, when the user may not open
    // it for writing, or when no file can be created beside it. FileBusy when another writer
    // has the file.
    virtual std::unique_ptr<WritableFile> CreateReplacement(const std::string& path) = 0;
    // Opens the regular file at path to add to its end, creating it empty when missing.
    // Committed, what was added is on the device; destroyed before that, or after a failed
    // Write or Commit, the file is cut back to the length it had when opened, so a failed
    // addition leaves no part of itself. IoError naming path and why when it cannot be opened
    // or something other than a regular file lies there (nothing is changed then); FileBusy
    // when another writer still has the file after a short wait, as another adder holds it only
    // for a moment.
    virtual std::unique_ptr<WritableFile> OpenAppend(const std::string& path) = 0;
    // Opens an existing regular file for reading only, without ever waiting; nullptr when it
    // cannot be opened or is not a regular file.
    virtual std::unique_ptr<ReadableFile> OpenRead(const std::string& path) = 0;
    // Opens the file to read it as it lies on the device (its cached pages dropped first where
    // the system allows); nullptr when it cannot be opened.
    virtual std::unique_ptr<ReadableFile> OpenReadBack(const std::string& path) = 0;
    // The bytes the user may still write in the file system that holds folder. IoError when
    // the system cannot tell.
    virtual std::uint64_t FreeBytes(const std::string& folder) = 0;
    // Removes the file at path; false when it could not (a missing file is no failure).
    virtual bool Remove(const std::string& path) = 0;
    // The names of the regular files in folder; none when it is missing or cannot be read.
    virtual std::vector<std::string> FilesIn(const std::string& folder) = 0;
    // Makes folder and the folders above it where missing; false when it is not a folder then.
    virtual bool MakeFolders(const std::string& folder) = 0;
    // True when both paths name one existing file (links followed, hard links included).
    virtual bool SameFile(const std::string& a, const std::string& b) = 0;
    // Makes the root of the system drive the current directory, so the card is not held busy.
    virtual void LeaveToSystemRoot() = 0;
};

}  // namespace ostra
