#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "system/BlockDevice.h"

namespace ostra {

// A card opened past every cache (O_DIRECT, or an unbuffered Windows handle) takes only whole
// sectors from memory aligned for the device, so every transfer goes through an aligned
// buffer of its own, a piece at a time. Each system moves a piece in Transfer.
class AlignedCardDevice : public BlockDevice {
  public:
    AlignedCardDevice(std::string name, std::uint64_t bytes, std::uint32_t sectorSize);

    const std::string& Name() const override { return name_; }
    std::uint64_t SizeBytes() const override { return bytes_; }
    std::uint32_t SectorSize() const override { return sectorSize_; }
    void Read(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
    void Write(std::uint64_t offset, std::span<const std::uint8_t> data) override;

  protected:
    // Moves size bytes (whole sectors, at most a piece) between Piece() and the device at
    // offset; IoError naming the card when it cannot.
    virtual void Transfer(std::uint64_t offset, std::size_t size, bool write) = 0;
    std::uint8_t* Piece() const { return piece_.get(); }

  private:
    static constexpr std::align_val_t kAlign{4096};  // covers 512-byte and 4K-sector devices
    struct AlignedDelete {
        void operator()(std::uint8_t* p) const { ::operator delete[](p, kAlign); }
    };

    std::string name_;
    std::uint64_t bytes_;
    std::uint32_t sectorSize_;
    std::unique_ptr<std::uint8_t[], AlignedDelete> piece_;
};

}  // namespace ostra
