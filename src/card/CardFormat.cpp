#include "card/CardFormat.h"

#include <algorithm>

#include "card/ExfatVolume.h"
#include "card/FatVolume.h"
#include "card/Mbr.h"
#include "card/VolumeLabel.h"
#include "card/ZeroFill.h"

namespace ostra {

namespace {

// A card that held a GUID partition table keeps its copy in its last sectors (the header and
// 128 entries of 128 bytes, in sectors of 512 bytes); left there, it would make readers doubt
// the new table.
constexpr std::uint64_t kGuidTableCopySectors = 33;

VolumeIdentity IdentityFor(const FormatPlan& plan, const FormatOptions& options) {
    VolumeIdentity identity;
    if (plan.kind == FileSystemKind::Exfat) {
        identity.exfatLabel = ExfatVolumeLabel(options.label);
    } else {
        identity.fatLabel = FatVolumeLabel(options.label);
    }
    identity.serial = options.serial;
    identity.stamp = options.stamp;
    return identity;
}

}  // namespace

FormatPlan PlanCardFormat(const BlockDevice& device, const FormatOptions& options) {
    FormatPlan plan = PlanFormat(device.SizeBytes(), device.SectorSize(), options.fileSystem);
    IdentityFor(plan, options);
    return plan;
}

FormatOutcome FormatCard(BlockDevice& device, const FormatOptions& options,
                         const FormatProgress& progress) {
    FormatOutcome outcome;
    outcome.plan = PlanCardFormat(device, options);
    const FormatPlan& plan = outcome.plan;
    const VolumeIdentity identity = IdentityFor(plan, options);
    const std::uint64_t sector = plan.sectorSize;
    const std::uint64_t cardBytes = plan.cardSectors * sector;

    if (options.erase) {
        outcome.eraseStopped =
            !ZeroFill(device, 0, cardBytes, progress.stop, [&](std::uint64_t piece) {
                outcome.erasedBytes += piece;
                if (progress.erased) {
                    progress.erased(outcome.erasedBytes, cardBytes);
                }
            });
    }
    // Everything before the partition, the old table first; then the old table's copy.
    ZeroFill(device, 0, plan.partitionStart * sector);
    const std::uint64_t tail = std::min(kGuidTableCopySectors, plan.cardSectors);
    ZeroFill(device, (plan.cardSectors - tail) * sector, tail * sector);

    if (plan.kind == FileSystemKind::Exfat) {
        WriteExfatVolume(device, plan, identity);
    } else {
        WriteFatVolume(device, plan, identity);
    }
    device.Flush();
    device.Write(0, MasterBootRecord(plan, options.serial));
    device.Flush();
    return outcome;
}

}  // namespace ostra
