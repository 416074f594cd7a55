#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostra {

// The card image is a sequence of 512-byte sectors; sector s starts at byte 512 * s.
constexpr std::size_t kSectorSize = 512;
using Sector = std::array<std::uint8_t, kSectorSize>;

// Sector 0 is a system sector; the profile sector of slot i is sector i + 1.
constexpr std::size_t kFirstProfileSector = 1;
constexpr std::size_t kSettingsSectorIndex = 10;
constexpr std::size_t kFirstFirmwareSector = 11;
constexpr std::size_t kCardTrailingZeroSectors = 3;
// Byte 511 of every profile and settings sector holds the CRC-8 of bytes 0 to 510.
constexpr std::size_t kCrcByte = kSectorSize - 1;

}  // namespace ostra
