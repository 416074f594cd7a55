#include "card/Mbr.h"

#include <algorithm>

#include "card/BootCode.h"
#include "card/FatVolume.h"
#include "common/LittleEndian.h"

namespace ostra {

namespace {

constexpr std::uint32_t kSectorsPerTrack = 63;
constexpr std::uint32_t kMaxCylinders = 1024;
constexpr std::uint32_t kMaxHeads = 255;
// The last sector the cylinder-head-sector fields reach, with 255 heads.
constexpr std::uint64_t kChsReach = std::uint64_t{kMaxCylinders} * kMaxHeads * kSectorsPerTrack;

constexpr std::size_t kDiskSignatureOffset = 440;
constexpr std::size_t kFirstEntryOffset = 446;

// Cylinder, head and sector of lba packed as the partition entry holds them.
void PutChs(std::uint8_t* field, std::uint64_t lba, const DiskGeometry& geometry) {
    const std::uint64_t perCylinder = std::uint64_t{geometry.heads} * geometry.sectorsPerTrack;
    std::uint64_t cylinder = lba / perCylinder;
    std::uint64_t head = lba / geometry.sectorsPerTrack % geometry.heads;
    std::uint64_t sector = lba % geometry.sectorsPerTrack + 1;
    if (cylinder >= kMaxCylinders) {
        cylinder = kMaxCylinders - 1;
        head = geometry.heads - 1;
        sector = geometry.sectorsPerTrack;
    }
    field[0] = static_cast<std::uint8_t>(head);
    field[1] = static_cast<std::uint8_t>(sector | ((cylinder >> 2) & 0xC0));
    field[2] = static_cast<std::uint8_t>(cylinder);
}

}  // namespace

DiskGeometry GeometryFor(std::uint64_t cardSectors) {
    std::uint32_t heads = 16;
    while (heads < kMaxHeads &&
           cardSectors > std::uint64_t{kMaxCylinders} * heads * kSectorsPerTrack) {
        heads = std::min(heads * 2, kMaxHeads);
    }
    return {heads, kSectorsPerTrack};
}

std::uint8_t PartitionTypeFor(FileSystemKind kind, std::uint32_t start, std::uint32_t sectors) {
    switch (kind) {
        case FileSystemKind::Fat12:
            return 0x01;
        case FileSystemKind::Fat16:
            return sectors < kFatShortSectorCountLimit ? 0x04 : 0x06;
        case FileSystemKind::Fat32:
            return std::uint64_t{start} + sectors <= kChsReach ? 0x0B : 0x0C;
        case FileSystemKind::Exfat:
            return 0x07;
    }
    return 0;
}

std::vector<std::uint8_t> MasterBootRecord(const FormatPlan& plan, std::uint32_t diskSignature) {
    std::vector<std::uint8_t> sector(plan.sectorSize, 0);
    std::copy(kHaltForever.begin(), kHaltForever.end(), sector.begin());
    WriteLe32(&sector[kDiskSignatureOffset], diskSignature);
    std::uint8_t* entry = &sector[kFirstEntryOffset];
    entry[0] = 0x00;  // not the drive to start from
    PutChs(entry + 1, plan.partitionStart, plan.geometry);
    entry[4] = plan.partitionType;
    PutChs(entry + 5, std::uint64_t{plan.partitionStart} + plan.partitionSectors - 1,
           plan.geometry);
    WriteLe32(entry + 8, plan.partitionStart);
    WriteLe32(entry + 12, plan.partitionSectors);
    PutBootSignature(sector);
    return sector;
}

}  // namespace ostra
