#pragma once

#include "card/FormatPlan.h"
#include "card/VolumeIdentity.h"
#include "system/BlockDevice.h"

namespace ostra {

// exFAT as the SD rules lay out an extended capacity card: the partition on the first boundary
// unit, the FAT from half a unit into it, and the cluster heap on the next boundary after the
// FAT. Takes a plan as the FAT planners do (FatVolume.h); FormatRefused when the card is too
// small for exFAT.
void PlanExfatVolume(FormatPlan& plan);

// Writes the volume: the allocation bitmap, the up-case table and the root directory (with the
// volume label) in the first clusters, the FAT chaining them, and both boot regions with their
// checksums; the main boot region last, so that a format cut short is not taken for a volume.
void WriteExfatVolume(BlockDevice& device, const FormatPlan& plan, const VolumeIdentity& identity);

}  // namespace ostra
