#include "card/ExfatVolume.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/BootCode.h"
#include "card/ExfatChecksum.h"
#include "card/ExfatUpcase.h"
#include "card/FatSizing.h"
#include "card/ZeroFill.h"
#include "common/LittleEndian.h"

namespace ostra {

namespace {

// Each boot region: the boot sector, eight extended boot sectors, the OEM parameters, a
// reserved sector and the checksum sector. The backup region follows the main one.
constexpr std::uint32_t kBootRegionSectors = 12;
constexpr std::uint32_t kChecksumSector = 11;
constexpr std::uint32_t kExtendedBootSectors = 8;
constexpr std::uint32_t kMaxClusters = 0xFFFFFFF5;  // 2^32 - 11
constexpr std::uint64_t kMinVolumeBytes = std::uint64_t{1} << 20;
constexpr std::uint32_t kFatBits = 32;
constexpr std::uint32_t kFirstCluster = 2;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFF;
constexpr std::uint32_t kMediaEntry = 0xFFFFFFF8;
constexpr std::uint32_t kExfatDirEntryBytes = 32;

constexpr std::string_view kName = "EXFAT   ";

// The boot sector's fields the checksum leaves out, as they change while the volume is used.
constexpr std::size_t kVolumeFlagsOffset = 106;
constexpr std::size_t kPercentInUseOffset = 112;

struct ExfatLayout {
    std::uint32_t fatOffset = 0;
    std::uint32_t fatSectors = 0;
    std::uint32_t heapOffset = 0;
    std::uint32_t clusters = 0;
};

// The first clusters of the heap: the allocation bitmap, the up-case table, the root directory.
struct SystemClusters {
    std::uint32_t bitmap = 0;
    std::uint32_t upcase = 0;
    std::uint32_t Root() const { return kFirstCluster + bitmap + upcase; }
    std::uint32_t Used() const { return bitmap + upcase + 1; }
};

std::uint32_t ClusterBytes(const FormatPlan& plan) {
    return plan.sectorsPerCluster * plan.sectorSize;
}

std::uint64_t BitmapBytes(std::uint32_t clusters) {
    return CeilDiv(clusters, 8);
}

SystemClusters SystemClustersOf(const FormatPlan& plan) {
    const std::uint32_t cluster = ClusterBytes(plan);
    return {static_cast<std::uint32_t>(CeilDiv(BitmapBytes(plan.clusterCount), cluster)),
            static_cast<std::uint32_t>(CeilDiv(ExfatUpcaseTable().size(), cluster))};
}

std::uint64_t ClusterOffset(const FormatPlan& plan, std::uint32_t cluster) {
    return (std::uint64_t{plan.partitionStart} + plan.dataStart +
            std::uint64_t{cluster - kFirstCluster} * plan.sectorsPerCluster) *
           plan.sectorSize;
}

[[noreturn]] void RefuseTooSmallForExfat(const FormatPlan& plan, const Phrase& why) {
    throw FormatRefused(Say("card", "A card of %1 is too small for %2: %3")
                            .With(DescribeBytes(plan.cardSectors * plan.sectorSize), "exFAT", why));
}

std::vector<std::uint8_t> ExfatBootSector(const FormatPlan& plan, const VolumeIdentity& identity) {
    std::vector<std::uint8_t> sector(plan.sectorSize, 0);
    std::uint8_t* s = sector.data();
    s[0] = 0xEB;  // jump over the parameters to the code
    s[1] = 0x76;
    s[2] = 0x90;
    std::copy(kName.begin(), kName.end(), s + 3);
    WriteLe64(s + 64, plan.partitionStart);
    WriteLe64(s + 72, plan.partitionSectors);
    WriteLe32(s + 80, plan.fatStart);
    WriteLe32(s + 84, plan.fatSectors);
    WriteLe32(s + 88, plan.dataStart);
    WriteLe32(s + 92, plan.clusterCount);
    WriteLe32(s + 96, SystemClustersOf(plan).Root());
    WriteLe32(s + 100, identity.serial);
    WriteLe16(s + 104, 0x0100);  // revision 1.00
    s[108] = static_cast<std::uint8_t>(std::countr_zero(plan.sectorSize));
    s[109] = static_cast<std::uint8_t>(std::countr_zero(plan.sectorsPerCluster));
    s[110] = static_cast<std::uint8_t>(plan.fatCount);
    s[111] = 0x80;  // a fixed drive
    s[kPercentInUseOffset] = static_cast<std::uint8_t>(
        std::uint64_t{SystemClustersOf(plan).Used()} * 100 / plan.clusterCount);
    std::copy(kHaltForever.begin(), kHaltForever.end(), s + 120);
    PutBootSignature(sector);
    return sector;
}

// One boot region, main or backup alike: they differ only in where they lie.
std::vector<std::uint8_t> BootRegion(const FormatPlan& plan, const VolumeIdentity& identity) {
    const std::size_t size = plan.sectorSize;
    std::vector<std::uint8_t> region(kBootRegionSectors * size, 0);
    const std::vector<std::uint8_t> boot = ExfatBootSector(plan, identity);
    std::copy(boot.begin(), boot.end(), region.begin());
    for (std::uint32_t extended = 1; extended <= kExtendedBootSectors; ++extended) {
        WriteLe32(&region[(extended + 1) * size - 4], 0xAA550000);
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kChecksumSector * size; ++i) {
        if (i != kVolumeFlagsOffset && i != kVolumeFlagsOffset + 1 && i != kPercentInUseOffset) {
            sum = AddToExfatChecksum(sum, region[i]);
        }
    }
    for (std::size_t at = kChecksumSector * size; at < region.size(); at += 4) {
        WriteLe32(&region[at], sum);
    }
    return region;
}

// The FAT's first entries: the media entry, then each system cluster chained to the next.
std::vector<std::uint8_t> ExfatFatHead(const FormatPlan& plan, const SystemClusters& system) {
    const std::uint32_t entries = kFirstCluster + system.Used();
    std::vector<std::uint8_t> fat(AlignUp(std::uint64_t{entries} * 4, plan.sectorSize), 0);
    WriteLe32(&fat[0], kMediaEntry);
    WriteLe32(&fat[4], kEndOfChain);
    auto chain = [&fat](std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t cluster = first; cluster < first + count; ++cluster) {
            WriteLe32(&fat[std::size_t{cluster} * 4],
                      cluster + 1 < first + count ? cluster + 1 : kEndOfChain);
        }
    };
    chain(kFirstCluster, system.bitmap);
    chain(kFirstCluster + system.bitmap, system.upcase);
    chain(system.Root(), 1);
    return fat;
}

std::vector<std::uint8_t> Bitmap(const FormatPlan& plan, const SystemClusters& system) {
    std::vector<std::uint8_t> bitmap(std::uint64_t{system.bitmap} * ClusterBytes(plan), 0);
    for (std::uint32_t used = 0; used < system.Used(); ++used) {
        bitmap[used / 8] |= static_cast<std::uint8_t>(1u << (used % 8));
    }
    return bitmap;
}

std::vector<std::uint8_t> RootDirectory(const FormatPlan& plan, const SystemClusters& system,
                                        const VolumeIdentity& identity) {
    std::vector<std::uint8_t> root(ClusterBytes(plan), 0);
    std::uint8_t* entry = root.data();
    if (!identity.exfatLabel.empty()) {
        entry[0] = 0x83;
        entry[1] = static_cast<std::uint8_t>(identity.exfatLabel.size());
        for (std::size_t i = 0; i < identity.exfatLabel.size(); ++i) {
            WriteLe16(entry + 2 + 2 * i, identity.exfatLabel[i]);
        }
        entry += kExfatDirEntryBytes;
    }
    entry[0] = 0x81;  // the allocation bitmap
    WriteLe32(entry + 20, kFirstCluster);
    WriteLe64(entry + 24, BitmapBytes(plan.clusterCount));
    entry += kExfatDirEntryBytes;
    entry[0] = 0x82;  // the up-case table
    WriteLe32(entry + 4, ExfatUpcaseChecksum());
    WriteLe32(entry + 20, kFirstCluster + system.bitmap);
    WriteLe64(entry + 24, ExfatUpcaseTable().size());
    return root;
}

// Data padded with zeros to whole clusters.
std::vector<std::uint8_t> InClusters(const FormatPlan& plan, std::vector<std::uint8_t> data) {
    data.resize(AlignUp(data.size(), ClusterBytes(plan)), 0);
    return data;
}

}  // namespace

void PlanExfatVolume(FormatPlan& plan) {
    const std::uint32_t unit = plan.boundarySectors;
    const std::uint32_t cluster = plan.sectorsPerCluster;
    if (plan.cardSectors <= unit || (plan.cardSectors - unit) * plan.sectorSize < kMinVolumeBytes) {
        RefuseTooSmallForExfat(
            plan, Say("card", "an exFAT volume takes at least %1 after the first %2 of the card.")
                      .With(DescribeBytes(kMinVolumeBytes),
                            DescribeBytes(std::uint64_t{unit} * plan.sectorSize)));
    }
    const std::uint64_t partition = plan.cardSectors - unit;
    const auto fatOffset = static_cast<std::uint32_t>(
        AlignUp(std::uint64_t{2} * kBootRegionSectors, std::max<std::uint32_t>(unit / 2, 1)));
    const auto layoutFor = [&](std::uint32_t fatSectors) -> std::optional<ExfatLayout> {
        ExfatLayout layout;
        layout.fatOffset = fatOffset;
        layout.fatSectors = fatSectors;
        const std::uint64_t heap = AlignUp(std::uint64_t{fatOffset} + fatSectors, unit);
        if (heap + cluster > partition) {
            return std::nullopt;
        }
        layout.heapOffset = static_cast<std::uint32_t>(heap);
        layout.clusters = static_cast<std::uint32_t>(
            std::min<std::uint64_t>((partition - heap) / cluster, kMaxClusters));
        return layout;
    };
    const std::optional<ExfatLayout> layout =
        SettleFat<ExfatLayout>(layoutFor, kFatBits, plan.sectorSize,
                               FatSectorsFor(partition / cluster, kFatBits, plan.sectorSize));
    if (!layout) {
        RefuseTooSmallForExfat(plan, Say("card", "it has no room for a cluster after the FAT."));
    }
    plan.kind = FileSystemKind::Exfat;
    plan.partitionStart = unit;
    plan.partitionSectors = static_cast<std::uint32_t>(partition);
    plan.fatStart = layout->fatOffset;
    plan.fatCount = 1;
    plan.fatSectors = layout->fatSectors;
    plan.rootDirSectors = 0;
    plan.dataStart = layout->heapOffset;
    plan.clusterCount = layout->clusters;
    if (SystemClustersOf(plan).Used() > plan.clusterCount) {
        RefuseTooSmallForExfat(plan, Say("card",
                                         "its %1 clusters cannot hold the allocation bitmap, the "
                                         "up-case table and the root directory.")
                                         .With(plan.clusterCount));
    }
}

void WriteExfatVolume(BlockDevice& device, const FormatPlan& plan, const VolumeIdentity& identity) {
    const std::uint64_t volume = std::uint64_t{plan.partitionStart} * plan.sectorSize;
    const SystemClusters system = SystemClustersOf(plan);
    // Both boot regions and the FAT start out as zeros, up to the cluster heap.
    ZeroFill(device, volume, std::uint64_t{plan.dataStart} * plan.sectorSize);
    device.Write(volume + std::uint64_t{plan.fatStart} * plan.sectorSize,
                 ExfatFatHead(plan, system));
    device.Write(ClusterOffset(plan, kFirstCluster), Bitmap(plan, system));
    device.Write(ClusterOffset(plan, kFirstCluster + system.bitmap),
                 InClusters(plan, ExfatUpcaseTable()));
    device.Write(ClusterOffset(plan, system.Root()), RootDirectory(plan, system, identity));
    const std::vector<std::uint8_t> region = BootRegion(plan, identity);
    device.Write(volume + std::uint64_t{kBootRegionSectors} * plan.sectorSize, region);
    device.Write(volume, region);
}

}  // namespace ostra
