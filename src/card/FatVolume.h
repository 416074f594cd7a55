#pragma once

#include <cstdint>

#include "card/FormatPlan.h"
#include "card/VolumeIdentity.h"
#include "system/BlockDevice.h"

namespace ostra {

// A FAT boot sector counts a volume of fewer sectors than this in its 16-bit field.
inline constexpr std::uint32_t kFatShortSectorCountLimit = 0x10000;

// The planners take a plan whose card (sectorSize, cardSectors), boundarySectors and
// sectorsPerCluster are set, and fill in the partition and the file system. FormatRefused when
// the card is too small for it.

// FAT12 or FAT16, whichever the count of clusters makes it, as the SD rules lay out a standard
// capacity card: one reserved sector, two FATs, a root directory of 512 entries, and the
// partition placed so that the first cluster falls on a boundary unit.
void PlanSmallFatVolume(FormatPlan& plan);

// FAT32 as the SD rules lay out a high capacity card: the partition on a boundary unit, and
// the reserved sectors padded so that the first cluster is on one too. A card too small for
// FAT32's least count of clusters gets smaller clusters; a card beyond the rules' FAT32 cards
// larger ones, so that its FAT stays within what a device reads through quickly.
void PlanFat32Volume(FormatPlan& plan);

// Writes the file system the plan describes into its partition: the boot sector (with FSInfo
// and the backup boot sectors on FAT32), both FATs and the root directory with the volume label,
// everything else of the system area zero. The boot sector goes last, so that a format cut
// short is not taken for a volume.
void WriteFatVolume(BlockDevice& device, const FormatPlan& plan, const VolumeIdentity& identity);

}  // namespace ostra
