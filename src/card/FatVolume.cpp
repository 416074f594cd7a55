#include "card/FatVolume.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/BootCode.h"
#include "card/FatSizing.h"
#include "card/ZeroFill.h"
#include "common/LittleEndian.h"

namespace ostra {

namespace {

// FAT tells its kinds apart by the count of clusters alone: FAT12 below 4085, FAT16 below
// 65525, FAT32 from there. As the FAT rules advise, counts within 16 of either line are kept
// clear of, since some readers draw the lines a little off.
constexpr std::uint32_t kFat16FirstCount = 4085;
constexpr std::uint32_t kFat32FirstCount = 65525;
constexpr std::uint32_t kLineMargin = 16;
constexpr std::uint32_t kFat12MaxClusters = kFat16FirstCount - kLineMargin - 1;
constexpr std::uint32_t kFat16MinClusters = kFat16FirstCount + kLineMargin;
constexpr std::uint32_t kFat16MaxClusters = kFat32FirstCount - kLineMargin - 1;
constexpr std::uint32_t kFat32MinClusters = kFat32FirstCount + kLineMargin;
constexpr std::uint32_t kFat32MaxClusters = 0x0FFFFFF5;  // cluster numbers end at 0x0FFFFFF6

constexpr std::uint32_t kFatCount = 2;
constexpr std::uint32_t kFatDirEntryBytes = 32;
constexpr std::uint32_t kSmallFatRootEntries = 512;
constexpr std::uint32_t kSmallFatReserved = 1;
// The FAT32 boot sector, FSInfo and their copies at 6 and 7 fit in the 32 reserved sectors
// FAT32 volumes are commonly given; the boot sector counts them in 16 bits.
constexpr std::uint32_t kFat32MinReserved = 32;
constexpr std::uint32_t kFat32MaxReserved = 0xFFFF;
constexpr std::uint32_t kFsInfoSector = 1;
constexpr std::uint32_t kBackupBootSector = 6;
constexpr std::uint32_t kRootCluster = 2;
// A device reads the whole FAT to count the free space when it mounts the card. The clusters
// of a card beyond the rules' FAT32 cards grow until its FAT holds no more entries than this
// (16 MiB), or until they reach the largest cluster FAT allows.
constexpr std::uint32_t kFat32QuickClusters = 1u << 22;
constexpr std::uint32_t kMaxClusterBytes = 64 * 1024;
constexpr std::uint32_t kMaxSectorsPerCluster = 128;

constexpr std::uint8_t kMediaFixed = 0xF8;
constexpr std::uint8_t kAttributeVolumeId = 0x08;
constexpr std::string_view kOemName = "MSWIN4.1";  // what FAT drivers are surest to accept
constexpr std::string_view kNoLabel = "NO NAME    ";

// Where the areas of a FAT volume fall, all in sectors; reserved sectors, the FATs and the
// fixed root directory make up the system area before the first cluster.
struct FatLayout {
    std::uint32_t partitionStart = 0;
    std::uint32_t reserved = 0;
    std::uint32_t fatSectors = 0;
    std::uint32_t rootSectors = 0;
    std::uint32_t clusters = 0;
    std::uint32_t SystemSectors() const { return reserved + kFatCount * fatSectors + rootSectors; }
};

// FAT12/16: one reserved sector, and the partition moved (by at least one boundary unit from
// the card's start) until the system area ends on a boundary.
std::optional<FatLayout> SmallFatLayout(const FormatPlan& plan, std::uint32_t bits) {
    const std::uint32_t unit = plan.boundarySectors;
    const std::uint32_t cluster = plan.sectorsPerCluster;
    const auto rootSectors = static_cast<std::uint32_t>(
        CeilDiv(std::uint64_t{kSmallFatRootEntries} * kFatDirEntryBytes, plan.sectorSize));
    const auto layoutFor = [&](std::uint32_t fatSectors) -> std::optional<FatLayout> {
        FatLayout layout;
        layout.reserved = kSmallFatReserved;
        layout.fatSectors = fatSectors;
        layout.rootSectors = rootSectors;
        const std::uint64_t system = layout.SystemSectors();
        const std::uint64_t dataStart = AlignUp(unit + system, unit);
        if (dataStart + cluster > plan.cardSectors) {
            return std::nullopt;
        }
        layout.partitionStart = static_cast<std::uint32_t>(dataStart - system);
        layout.clusters = static_cast<std::uint32_t>((plan.cardSectors - dataStart) / cluster);
        return layout;
    };
    return SettleFat<FatLayout>(layoutFor, bits, plan.sectorSize,
                                FatSectorsFor(plan.cardSectors / cluster, bits, plan.sectorSize));
}

// FAT32: the partition on the first boundary unit, the reserved sectors padded until the
// first cluster is on a boundary too.
std::optional<FatLayout> Fat32Layout(const FormatPlan& plan) {
    const std::uint32_t unit = plan.boundarySectors;
    const std::uint32_t cluster = plan.sectorsPerCluster;
    if (plan.cardSectors <= unit) {
        return std::nullopt;
    }
    const std::uint64_t partition = plan.cardSectors - unit;
    const auto layoutFor = [&](std::uint32_t fatSectors) -> std::optional<FatLayout> {
        FatLayout layout;
        layout.partitionStart = unit;
        layout.fatSectors = fatSectors;
        const std::uint64_t fats = std::uint64_t{kFatCount} * fatSectors;
        layout.reserved =
            static_cast<std::uint32_t>(AlignUp(kFat32MinReserved + fats, unit) - fats);
        const std::uint64_t dataStart = layout.SystemSectors();
        if (dataStart + cluster > partition) {
            return std::nullopt;
        }
        layout.clusters = static_cast<std::uint32_t>(
            std::min<std::uint64_t>((partition - dataStart) / cluster, kFat32MaxClusters + 1));
        return layout;
    };
    std::optional<FatLayout> layout = SettleFat<FatLayout>(
        layoutFor, 32, plan.sectorSize, FatSectorsFor(partition / cluster, 32, plan.sectorSize));
    if (layout && layout->reserved > kFat32MaxReserved) {
        // A boundary unit beyond the 16-bit count of reserved sectors: the FATs take up the
        // padding instead (each may be longer than its clusters need), the first cluster stays.
        const std::uint32_t padding = layout->reserved - kFat32MinReserved;
        layout->reserved = kFat32MinReserved + padding % kFatCount;
        layout->fatSectors += padding / kFatCount;
    }
    return layout;
}

void Apply(const FatLayout& layout, FileSystemKind kind, FormatPlan& plan) {
    plan.kind = kind;
    plan.partitionStart = layout.partitionStart;
    plan.fatStart = layout.reserved;
    plan.fatCount = kFatCount;
    plan.fatSectors = layout.fatSectors;
    plan.rootDirSectors = layout.rootSectors;
    plan.dataStart = layout.SystemSectors();
    plan.clusterCount = layout.clusters;
    // The volume ends with its last whole cluster only where the count had to be held back;
    // otherwise it runs to the card's end, as the rules have it.
    const std::uint64_t toCardEnd = plan.cardSectors - layout.partitionStart;
    const std::uint64_t clustersEnd =
        plan.dataStart + std::uint64_t{layout.clusters} * plan.sectorsPerCluster;
    const std::uint64_t clustersFit = (toCardEnd - plan.dataStart) / plan.sectorsPerCluster;
    plan.partitionSectors =
        static_cast<std::uint32_t>(clustersFit > layout.clusters ? clustersEnd : toCardEnd);
}

[[noreturn]] void RefuseTooSmallForFat(const FormatPlan& plan, const char* fileSystem,
                                       const Phrase& why) {
    throw FormatRefused(
        Say("card", "A card of %1 is too small for %2: %3")
            .With(DescribeBytes(plan.cardSectors * plan.sectorSize), fileSystem, why));
}

std::vector<std::uint8_t> FatBootSector(const FormatPlan& plan, const VolumeIdentity& identity) {
    const bool fat32 = plan.kind == FileSystemKind::Fat32;
    std::vector<std::uint8_t> sector(plan.sectorSize, 0);
    std::uint8_t* s = sector.data();
    s[0] = 0xEB;  // jump over the parameters to the code
    s[1] = fat32 ? 0x58 : 0x3C;
    s[2] = 0x90;
    std::memcpy(s + 3, kOemName.data(), kOemName.size());
    WriteLe16(s + 11, static_cast<std::uint16_t>(plan.sectorSize));
    s[13] = static_cast<std::uint8_t>(plan.sectorsPerCluster);
    WriteLe16(s + 14, static_cast<std::uint16_t>(plan.fatStart));
    s[16] = static_cast<std::uint8_t>(plan.fatCount);
    WriteLe16(s + 17, static_cast<std::uint16_t>(fat32 ? 0 : kSmallFatRootEntries));
    if (!fat32 && plan.partitionSectors < kFatShortSectorCountLimit) {
        WriteLe16(s + 19, static_cast<std::uint16_t>(plan.partitionSectors));
    } else {
        WriteLe32(s + 32, plan.partitionSectors);
    }
    s[21] = kMediaFixed;
    if (!fat32) {
        WriteLe16(s + 22, static_cast<std::uint16_t>(plan.fatSectors));
    }
    WriteLe16(s + 24, static_cast<std::uint16_t>(plan.geometry.sectorsPerTrack));
    WriteLe16(s + 26, static_cast<std::uint16_t>(plan.geometry.heads));
    WriteLe32(s + 28, plan.partitionStart);  // the sectors before the volume
    std::size_t extended = 36;
    if (fat32) {
        WriteLe32(s + 36, plan.fatSectors);
        // Flags 0: both FATs kept alike; version 0.0.
        WriteLe32(s + 44, kRootCluster);
        WriteLe16(s + 48, kFsInfoSector);
        WriteLe16(s + 50, kBackupBootSector);
        extended = 64;
    }
    s[extended] = 0x80;      // a fixed drive
    s[extended + 2] = 0x29;  // the serial, label and type follow
    WriteLe32(s + extended + 3, identity.serial);
    const std::string_view label = identity.fatLabel.empty() ? kNoLabel : identity.fatLabel;
    std::memcpy(s + extended + 7, label.data(), label.size());
    const char* type = plan.kind == FileSystemKind::Fat12   ? "FAT12   "
                       : plan.kind == FileSystemKind::Fat16 ? "FAT16   "
                                                            : "FAT32   ";
    std::memcpy(s + extended + 18, type, 8);
    std::copy(kHaltForever.begin(), kHaltForever.end(), s + extended + 26);
    PutBootSignature(sector);
    return sector;
}

// FAT32's hint of the free space, so that a driver need not count it on mounting.
std::vector<std::uint8_t> FsInfoSector(const FormatPlan& plan) {
    std::vector<std::uint8_t> sector(plan.sectorSize, 0);
    WriteLe32(&sector[0], 0x41615252);
    WriteLe32(&sector[484], 0x61417272);
    WriteLe32(&sector[488], plan.clusterCount - 1);  // all but the root directory's cluster
    WriteLe32(&sector[492], kRootCluster + 1);       // where the next file is likely to go
    WriteLe32(&sector[508], 0xAA550000);
    return sector;
}

// The head of a FAT: the media byte and end marks in entries 0 and 1 (the volume clean, with no
// error seen), and on FAT32 the root directory's one cluster.
std::vector<std::uint8_t> FatHeadSector(const FormatPlan& plan) {
    std::vector<std::uint8_t> sector(plan.sectorSize, 0);
    switch (plan.kind) {
        case FileSystemKind::Fat12:
            sector[0] = kMediaFixed;
            sector[1] = 0xFF;
            sector[2] = 0xFF;
            break;
        case FileSystemKind::Fat16:
            WriteLe16(&sector[0], 0xFF00 | kMediaFixed);
            WriteLe16(&sector[2], 0xFFFF);
            break;
        default:
            WriteLe32(&sector[0], 0x0FFFFF00 | kMediaFixed);
            WriteLe32(&sector[4], 0x0FFFFFFF);
            WriteLe32(&sector[8], 0x0FFFFFFF);
            break;
    }
    return sector;
}

std::uint16_t FatDate(const VolumeStamp& stamp) {
    const int year = std::clamp(stamp.year, 1980, 2107);
    return static_cast<std::uint16_t>((year - 1980) << 9 | stamp.month << 5 | stamp.day);
}

std::uint16_t FatTime(const VolumeStamp& stamp) {
    return static_cast<std::uint16_t>(stamp.hour << 11 | stamp.minute << 5 | stamp.second / 2);
}

// The root directory's first sector: the volume label entry, when there is a label.
std::vector<std::uint8_t> RootHead(const FormatPlan& plan, const VolumeIdentity& identity) {
    std::vector<std::uint8_t> sector(plan.sectorSize, 0);
    if (!identity.fatLabel.empty()) {
        std::memcpy(&sector[0], identity.fatLabel.data(), identity.fatLabel.size());
        sector[11] = kAttributeVolumeId;
        const std::uint16_t date = FatDate(identity.stamp);
        const std::uint16_t time = FatTime(identity.stamp);
        WriteLe16(&sector[14], time);  // created
        WriteLe16(&sector[16], date);
        WriteLe16(&sector[18], date);  // last used
        WriteLe16(&sector[22], time);  // written
        WriteLe16(&sector[24], date);
    }
    return sector;
}

}  // namespace

void PlanSmallFatVolume(FormatPlan& plan) {
    std::optional<FatLayout> layout = SmallFatLayout(plan, 12);
    if (!layout) {
        RefuseTooSmallForFat(plan, "FAT",
                             Say("card", "it has no room for a single cluster after the FAT."));
    }
    FileSystemKind kind = FileSystemKind::Fat12;
    if (layout->clusters > kFat12MaxClusters) {
        std::optional<FatLayout> wider = SmallFatLayout(plan, 16);
        if (wider && wider->clusters >= kFat16MinClusters) {
            layout = wider;
            kind = FileSystemKind::Fat16;
        }
    }
    // Between the lines, or past FAT16's: the clusters the kind can count, the rest unused.
    layout->clusters = std::min(
        layout->clusters, kind == FileSystemKind::Fat12 ? kFat12MaxClusters : kFat16MaxClusters);
    Apply(*layout, kind, plan);
}

void PlanFat32Volume(FormatPlan& plan) {
    std::optional<FatLayout> layout = Fat32Layout(plan);
    while ((!layout || layout->clusters < kFat32MinClusters) && plan.sectorsPerCluster > 1) {
        plan.sectorsPerCluster /= 2;
        layout = Fat32Layout(plan);
    }
    if (!layout || layout->clusters < kFat32MinClusters) {
        RefuseTooSmallForFat(plan, "FAT32",
                             Say("card",
                                 "FAT32 needs at least %1 clusters, and even clusters of one "
                                 "sector make only %2.")
                                 .With(kFat32MinClusters, layout ? layout->clusters : 0));
    }
    while (layout && layout->clusters > kFat32QuickClusters &&
           plan.sectorsPerCluster < kMaxSectorsPerCluster &&
           plan.sectorsPerCluster * 2 * plan.sectorSize <= kMaxClusterBytes) {
        plan.sectorsPerCluster *= 2;
        layout = Fat32Layout(plan);
    }
    if (layout->clusters > kFat32MaxClusters) {
        throw FormatRefused(
            Say("card", "A card of %1 is too large for FAT32: it would need more than %2 clusters.")
                .With(DescribeBytes(plan.cardSectors * plan.sectorSize), kFat32MaxClusters));
    }
    Apply(*layout, FileSystemKind::Fat32, plan);
}

void WriteFatVolume(BlockDevice& device, const FormatPlan& plan, const VolumeIdentity& identity) {
    const std::uint64_t sector = plan.sectorSize;
    const std::uint64_t volume = plan.partitionStart * sector;
    const bool fat32 = plan.kind == FileSystemKind::Fat32;
    // The system area, and on FAT32 the root directory's cluster, start out as zeros.
    const std::uint64_t cleared =
        plan.dataStart + (fat32 ? std::uint64_t{plan.sectorsPerCluster} : 0);
    ZeroFill(device, volume, cleared * sector);

    const std::vector<std::uint8_t> fatHead = FatHeadSector(plan);
    for (std::uint32_t copy = 0; copy < plan.fatCount; ++copy) {
        device.Write(volume + (plan.fatStart + std::uint64_t{copy} * plan.fatSectors) * sector,
                     fatHead);
    }
    const std::uint64_t root =
        fat32 ? plan.dataStart : plan.fatStart + plan.fatCount * plan.fatSectors;
    device.Write(volume + root * sector, RootHead(plan, identity));

    const std::vector<std::uint8_t> boot = FatBootSector(plan, identity);
    if (fat32) {
        const std::vector<std::uint8_t> fsInfo = FsInfoSector(plan);
        device.Write(volume + kBackupBootSector * sector, boot);
        device.Write(volume + (kBackupBootSector + kFsInfoSector) * sector, fsInfo);
        device.Write(volume + kFsInfoSector * sector, fsInfo);
    }
    device.Write(volume, boot);
}

}  // namespace ostra
