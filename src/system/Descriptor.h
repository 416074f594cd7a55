#pragma once

// The file-descriptor calls the system's file code shares, for POSIX (DescriptorLinux.cpp) and
// the Windows C runtime (DescriptorWindows.cpp) alike. Internal to system/.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostra::fd {

// Opens an existing file for reading only, without waiting: non-blocking where a FIFO could
// make the open wait for a writer. -1 when it cannot be opened.
int OpenForReading(const std::string& path);

// True when the open descriptor is a regular file (not a FIFO, device, socket or folder).
bool IsRegular(int fd);

// Reads and writes are bounded per call, as the Windows runtime takes an unsigned count.
long long Read(int fd, void* buffer, std::size_t size);
long long Write(int fd, const void* buffer, std::size_t size);

// Moves to offset from the start of the file; negative on failure.
long long Seek(int fd, std::uint64_t offset);

// The open file's length; -1 on failure.
long long Length(int fd);

// Cuts the open file to length bytes; 0 on success.
int Truncate(int fd, std::uint64_t length);

// Pushes what was written to the device, not just to the cache; 0 on success.
int Sync(int fd);

// A second descriptor of the same open file.
int Duplicate(int fd);

int Close(int fd);

// A descriptor opened non-blocking (so that opening a FIFO cannot wait) goes back to blocking
// reads and writes once it is known to be a regular file.
void MakeBlocking(int fd);

// Asks the system to forget the file's cached pages, where it can (clean pages only).
void DropCachedPages(int fd);

}  // namespace ostra::fd
