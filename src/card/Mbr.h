#pragma once

#include <cstdint>
#include <vector>

#include "card/FormatPlan.h"

namespace ostra {

// The partition table counts sectors in 32 bits.
inline constexpr std::uint64_t kMbrMaxSectors = std::uint64_t{1} << 32;

// The conventional translation of a card's size into a drive geometry: 63 sectors a track and
// as many heads (16 to 255) as keep the cylinders within the 1024 the fields can hold.
DiskGeometry GeometryFor(std::uint64_t cardSectors);

// The partition type the SD rules give a file system: FAT12 0x01; FAT16 0x04, or 0x06 once it
// has too many sectors for the 16-bit count; FAT32 0x0B while it ends within reach of the
// cylinder-head-sector fields, 0x0C (reached by its sector numbers only) past that; exFAT 0x07.
std::uint8_t PartitionTypeFor(FileSystemKind kind, std::uint32_t start, std::uint32_t sectors);

// The card's first sector: no boot code but a halt, the disk signature, and one partition
// entry as the plan has it. Its cylinder-head-sector fields are computed in the plan's
// geometry; an address beyond the last cylinder is written as the last one (1023), as drives
// of more than 8 GB do.
std::vector<std::uint8_t> MasterBootRecord(const FormatPlan& plan, std::uint32_t diskSignature);

}  // namespace ostra
