#include "system/AlignedCardDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ostra {

namespace {

constexpr std::size_t kPiece = std::size_t{1024} * 1024;

}  // namespace

AlignedCardDevice::AlignedCardDevice(std::string name, std::uint64_t bytes,
                                     std::uint32_t sectorSize)
    : name_(std::move(name)),
      bytes_(bytes),
      sectorSize_(sectorSize),
      piece_(static_cast<std::uint8_t*>(::operator new[](kPiece, kAlign))) {}

void AlignedCardDevice::Read(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    CheckSectorRange(*this, offset, buffer.size());
    for (std::size_t done = 0; done < buffer.size();) {
        const std::size_t piece = std::min(kPiece, buffer.size() - done);
        Transfer(offset + done, piece, false);
        std::memcpy(buffer.data() + done, Piece(), piece);
        done += piece;
    }
}

void AlignedCardDevice::Write(std::uint64_t offset, std::span<const std::uint8_t> data) {
    CheckSectorRange(*this, offset, data.size());
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t piece = std::min(kPiece, data.size() - done);
        std::memcpy(Piece(), data.data() + done, piece);
        Transfer(offset + done, piece, true);
        done += piece;
    }
}

}  // namespace ostra
