#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "system/BlockDevice.h"

namespace ostra::test {

// A card seen through something in front of it: everything goes on to the card, but what a
// test changes by overriding it.
class DeviceInFront : public BlockDevice {
  public:
    explicit DeviceInFront(BlockDevice& card) : card_(card) {}
    const std::string& Name() const override { return card_.Name(); }
    std::uint64_t SizeBytes() const override { return card_.SizeBytes(); }
    std::uint32_t SectorSize() const override { return card_.SectorSize(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        card_.Read(offset, buffer);
    }
    void Write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        card_.Write(offset, data);
    }
    void Flush() override { card_.Flush(); }

  protected:
    BlockDevice& Card() { return card_; }

  private:
    BlockDevice& card_;
};

}  // namespace ostra::test
