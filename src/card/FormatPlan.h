#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/SaidError.h"

namespace ostra {

// What the user asks for: the file system the SD rules give the card's capacity, or FAT32 or
// exFAT whatever its capacity.
enum class FileSystemChoice { Auto, Fat32, Exfat };

enum class FileSystemKind { Fat12, Fat16, Fat32, Exfat };

// "FAT12", "FAT16", "FAT32", "exFAT".
const char* FileSystemName(FileSystemKind kind);

// A format the card cannot take; what() says why, for the user. Nothing has been written.
class FormatRefused : public SaidError {
  public:
    using SaidError::SaidError;
};

// The drive geometry that the partition table's cylinder-head-sector fields and a FAT boot
// sector count in.
struct DiskGeometry {
    std::uint32_t heads = 0;
    std::uint32_t sectorsPerTrack = 0;
};

// Every number of a card's layout, decided before anything is written. Sectors are the card's
// logical sectors.
struct FormatPlan {
    FileSystemKind kind = FileSystemKind::Fat32;
    std::uint32_t sectorSize = 0;
    std::uint64_t cardSectors = 0;
    std::uint32_t boundarySectors = 0;  // the erase unit clusters are aligned to

    // The one partition, counted from the card's first sector.
    std::uint32_t partitionStart = 0;
    std::uint32_t partitionSectors = 0;
    std::uint8_t partitionType = 0;
    DiskGeometry geometry;

    // The file system, counted from the partition's first sector.
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t fatStart = 0;        // FAT: the reserved sectors before it; exFAT: FatOffset
    std::uint32_t fatCount = 0;        // 2 on FAT, 1 on exFAT
    std::uint32_t fatSectors = 0;      // of each FAT
    std::uint32_t rootDirSectors = 0;  // FAT12/16's fixed root directory, after the FATs
    std::uint32_t dataStart = 0;       // the first cluster (cluster 2)
    std::uint32_t clusterCount = 0;
};

// The layout of a card of cardBytes with sectors of sectorSize bytes, as the SD rules lay it
// out for that capacity (or with the file system chosen). FormatRefused when the card is too
// small or too large for it, or its sectors are of a size no file system here takes.
FormatPlan PlanFormat(std::uint64_t cardBytes, std::uint32_t sectorSize, FileSystemChoice choice);

// A size as the user reads it: "64 MiB", "31.9 GiB".
Phrase DescribeBytes(std::uint64_t bytes);

}  // namespace ostra
