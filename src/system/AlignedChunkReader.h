#pragma once

#include <cstddef>
#include <cstdint>

#include "system/FileSystem.h"

namespace ostra {

// A file read past the system's cache, from the device, where every read must be
// sector-aligned in buffer, offset and size: whole aligned chunks are read into one aligned
// buffer (the last one comes back short at the end of the file) and handed out from it. The
// system's side reads one chunk (NativeFileSystemWindows.cpp). Internal to system/.
class AlignedChunkReader : public ReadableFile {
  public:
    static constexpr std::size_t kAlign = 4096;  // covers 512-byte and 4K-sector devices
    static constexpr std::size_t kChunk = 256 * kAlign;

    std::size_t Read(std::uint8_t* out, std::size_t size) override;

  protected:
    // buffer: kChunk bytes aligned to kAlign, owned by the system's side.
    explicit AlignedChunkReader(std::uint8_t* buffer) : buffer_(buffer) {}
    // Reads the next chunk into buffer: size bytes, fewer only at the end of the file. A failure
    // raises IoError.
    virtual std::size_t ReadChunk(std::uint8_t* buffer, std::size_t size) = 0;
    std::uint8_t* Buffer() const { return buffer_; }

  private:
    bool Refill();

    std::uint8_t* buffer_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

}  // namespace ostra
