#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "system/BlockDevice.h"

namespace ostra::test {

// A card held in memory that keeps only its sectors that hold anything but zeros, so that a
// card of hundreds of GiB costs what was written on it. It can be told to fail the write that
// reaches a given byte, as a card pulled out does.
class SparseDevice : public BlockDevice {
  public:
    explicit SparseDevice(std::uint64_t sizeBytes, std::uint32_t sectorSize = 512,
                          std::string name = "/dev/test-card");
    const std::string& Name() const override { return name_; }
    std::uint64_t SizeBytes() const override { return size_; }
    std::uint32_t SectorSize() const override { return sectorSize_; }
    void Read(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
    void Write(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void Flush() override { ++flushes; }

    std::vector<std::uint8_t> Bytes(std::uint64_t offset, std::size_t size);
    // The sectors that hold anything but zeros, by number.
    const std::map<std::uint64_t, std::vector<std::uint8_t>>& Sectors() const { return sectors_; }
    // SHA-256 of every such sector's number (8 bytes, little-endian) and contents, in order:
    // the whole card in 64 hex digits.
    std::string Digest() const;

    std::optional<std::uint64_t> failWriteAt;  // IoError for the write that covers this byte
    int flushes = 0;
    // Each write as it came: its offset and length.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writes;

  private:
    std::string name_;
    std::uint64_t size_;
    std::uint32_t sectorSize_;
    std::map<std::uint64_t, std::vector<std::uint8_t>> sectors_;
};

}  // namespace ostra::test
