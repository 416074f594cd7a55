#pragma once

// The file work of an image file device, one implementation per system
// (ImageFileDeviceLinux.cpp, ImageFileDeviceWindows.cpp). Internal to system/.

#include <cstdint>
#include <span>
#include <string>

namespace ostra::native {

// An existing regular file opened for reading and writing at offsets. Every failure raises
// IoError naming the path.
class ImageFile {
  public:
    explicit ImageFile(const std::string& path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    std::uint64_t Length();
    // All of the buffer, or IoError: a short file is a failure here, never a short read.
    void ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer);
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data);
    void Sync();

  private:
    std::string path_;
    // The file descriptor, or the Windows HANDLE, as each system's file keeps it.
    std::intptr_t native_ = -1;
};

}  // namespace ostra::native
