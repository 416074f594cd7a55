#include "card/SdCardClasses.h"

#include <array>

namespace ostra {

namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB * 1024;
constexpr std::uint64_t kGiB = kMiB * 1024;

// The SD rules' format parameters by capacity, the one place they are written down. Standard
// capacity cards (up to 2 GiB) get FAT12 or FAT16, which of them their count of clusters says;
// high capacity cards (up to 32 GiB) FAT32; extended capacity cards exFAT.
constexpr std::array kClasses{
    SdCardClass{8 * kMiB, 8 * kKiB, 8 * kKiB, SdFileSystem::Fat12Or16},
    SdCardClass{64 * kMiB, 16 * kKiB, 16 * kKiB, SdFileSystem::Fat12Or16},
    SdCardClass{256 * kMiB, 16 * kKiB, 32 * kKiB, SdFileSystem::Fat12Or16},
    SdCardClass{1 * kGiB, 16 * kKiB, 64 * kKiB, SdFileSystem::Fat12Or16},
    SdCardClass{2 * kGiB, 32 * kKiB, 64 * kKiB, SdFileSystem::Fat12Or16},
    SdCardClass{32 * kGiB, 32 * kKiB, 4 * kMiB, SdFileSystem::Fat32},
    SdCardClass{128 * kGiB, 128 * kKiB, 16 * kMiB, SdFileSystem::Exfat},
    SdCardClass{512 * kGiB, 256 * kKiB, 32 * kMiB, SdFileSystem::Exfat},
    SdCardClass{2048 * kGiB, 512 * kKiB, 64 * kMiB, SdFileSystem::Exfat},
};

}  // namespace

const SdCardClass* SdCardClassFor(std::uint64_t capacityBytes) {
    for (const SdCardClass& row : kClasses) {
        if (capacityBytes <= row.maxBytes) {
            return &row;
        }
    }
    return nullptr;
}

const SdCardClass& LastSdCardClassOf(SdFileSystem fileSystem) {
    const SdCardClass* last = &kClasses.front();
    for (const SdCardClass& row : kClasses) {
        if (row.fileSystem == fileSystem) {
            last = &row;
        }
    }
    return *last;
}

}  // namespace ostra
