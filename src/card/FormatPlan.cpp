#include "card/FormatPlan.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "card/ExfatVolume.h"
#include "card/FatVolume.h"
#include "card/Mbr.h"
#include "card/SdCardClasses.h"

namespace ostra {

namespace {

// Both file systems count sectors of 512 to 4096 bytes.
constexpr std::uint32_t kSmallestSector = 512;
constexpr std::uint32_t kLargestSector = 4096;

std::uint32_t InSectors(std::uint32_t bytes, std::uint32_t sectorSize) {
    return std::max<std::uint32_t>(1, bytes / sectorSize);
}

}  // namespace

const char* FileSystemName(FileSystemKind kind) {
    switch (kind) {
        case FileSystemKind::Fat12:
            return "FAT12";
        case FileSystemKind::Fat16:
            return "FAT16";
        case FileSystemKind::Fat32:
            return "FAT32";
        case FileSystemKind::Exfat:
            return "exFAT";
    }
    return "?";
}

Phrase DescribeBytes(std::uint64_t bytes) {
    const Phrase units[] = {Say("card", "%1 bytes"), Say("card", "%1 KiB"), Say("card", "%1 MiB"),
                            Say("card", "%1 GiB"), Say("card", "%1 TiB")};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char number[32];
    if (unit == 0 || value == static_cast<double>(static_cast<std::uint64_t>(value))) {
        std::snprintf(number, sizeof number, "%.0f", value);
    } else {
        std::snprintf(number, sizeof number, "%.1f", value);
    }
    return units[unit].With(number);
}

FormatPlan PlanFormat(std::uint64_t cardBytes, std::uint32_t sectorSize, FileSystemChoice choice) {
    if (sectorSize < kSmallestSector || sectorSize > kLargestSector ||
        (sectorSize & (sectorSize - 1)) != 0) {
        throw FormatRefused(Say("card",
                                "The card's sectors of %1 bytes cannot be formatted: FAT and exFAT "
                                "take sectors of 512, 1024, 2048 or 4096 bytes.")
                                .With(sectorSize));
    }
    const SdCardClass* row = SdCardClassFor(cardBytes);
    if (row == nullptr || cardBytes / sectorSize > kMbrMaxSectors) {
        throw FormatRefused(
            Say("card",
                "A card of %1 bytes (%2) is too large to format here: cards of up to %3 "
                "can be, as many sectors as one partition table counts.")
                .With(cardBytes, DescribeBytes(cardBytes),
                      DescribeBytes(LastSdCardClassOf(SdFileSystem::Exfat).maxBytes)));
    }
    FormatPlan plan;
    plan.sectorSize = sectorSize;
    plan.cardSectors = cardBytes / sectorSize;
    plan.boundarySectors = InSectors(row->boundaryBytes, sectorSize);
    plan.sectorsPerCluster = InSectors(row->clusterBytes, sectorSize);
    const SdFileSystem fileSystem = choice == FileSystemChoice::Fat32   ? SdFileSystem::Fat32
                                    : choice == FileSystemChoice::Exfat ? SdFileSystem::Exfat
                                                                        : row->fileSystem;
    switch (fileSystem) {
        case SdFileSystem::Fat12Or16:
            PlanSmallFatVolume(plan);
            break;
        case SdFileSystem::Fat32:
            if (row->fileSystem == SdFileSystem::Exfat) {
                // Past the rules' FAT32 cards: start from their cluster, not exFAT's.
                plan.sectorsPerCluster =
                    InSectors(LastSdCardClassOf(SdFileSystem::Fat32).clusterBytes, sectorSize);
            }
            PlanFat32Volume(plan);
            break;
        case SdFileSystem::Exfat:
            PlanExfatVolume(plan);
            break;
    }
    plan.geometry = GeometryFor(plan.cardSectors);
    plan.partitionType = PartitionTypeFor(plan.kind, plan.partitionStart, plan.partitionSectors);
    return plan;
}

}  // namespace ostra
