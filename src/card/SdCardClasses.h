#pragma once

#include <cstdint>

namespace ostra {

// The file system the rules give a row: FAT12 or FAT16 is then chosen by the count of
// clusters, as every FAT driver tells them apart.
enum class SdFileSystem { Fat12Or16, Fat32, Exfat };

// What the SD card file system rules lay down for a card of a given capacity: its file system,
// its cluster size, and the boundary unit the first cluster (and, from FAT32 on, the partition)
// starts on, so that no cluster straddles two of the card's erase blocks.
struct SdCardClass {
    std::uint64_t maxBytes;  // the largest capacity of this row
    std::uint32_t clusterBytes;
    std::uint32_t boundaryBytes;
    SdFileSystem fileSystem;
};

// The row for a card of capacityBytes; nullptr above the last row (2 TiB).
const SdCardClass* SdCardClassFor(std::uint64_t capacityBytes);

// The row of the largest cards the rules give fileSystem.
const SdCardClass& LastSdCardClassOf(SdFileSystem fileSystem);

}  // namespace ostra
