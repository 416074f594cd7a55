#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ostra {

// A whole card as its sectors: the formatter and the probe are pure code over this, and tests
// point them at an image file or a stand-in in memory. Reads and writes go past every cache of
// ours; offsets and lengths are whole sectors, while the buffers may lie anywhere in memory (a
// device opened for direct access copies through aligned memory of its own). Every failure
// raises IoError naming the device and the system's reason.
class BlockDevice {
  public:
    virtual ~BlockDevice() = default;
    // What the user knows the device by (its path), for messages.
    virtual const std::string& Name() const = 0;
    virtual std::uint64_t SizeBytes() const = 0;
    // The logical sector: the smallest unit the device reads and writes.
    virtual std::uint32_t SectorSize() const = 0;
    virtual void Read(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
    virtual void Write(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
    // Returns once everything written is on the device.
    virtual void Flush() = 0;

    // One write of several that belong together.
    struct Piece {
        std::uint64_t offset;
        std::span<const std::uint8_t> data;
    };
    // Writes each piece in turn; for each, the system's reason where it failed, empty where it
    // was written. A device that makes several writes cheaper taken together (a journal made
    // durable once for all of them) does so here.
    virtual std::vector<std::string> WriteEach(std::span<const Piece> pieces);
};

// Raises IoError unless [offset, offset + size) is whole sectors inside the device: a
// misplaced request is refused before it reaches the system, which might round it silently.
void CheckSectorRange(const BlockDevice& device, std::uint64_t offset, std::uint64_t size);

}  // namespace ostra
