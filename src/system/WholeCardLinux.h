#pragma once

// The Linux rules of which disk is a card to format, apart so that tests feed them a fake sysfs
// tree, mount table and swap list. For the Linux files of system/ and their tests.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/Phrase.h"

namespace ostra {

// The block device ("major:minor") that card names: a device node itself, or the file system
// mounted at the folder card (the last mount there); empty when it is neither.
std::string CardDeviceNumber(const std::string& card, const std::string& mountInfoPath);

// A whole disk as sysfs shows it.
struct SysfsDisk {
    std::filesystem::path node;           // its folder, links resolved
    std::string name;                     // the kernel's name: "sdb"
    std::vector<std::string> partitions;  // "sdb1", "sdb2", in order
};

// The whole disk of the block device "major:minor"; nullopt when sysfs has no such device.
std::optional<SysfsDisk> WholeDiskOf(const std::string& sysfsRoot, const std::string& device);

// A file system mounted from the disk or one of its partitions.
struct MountOnDisk {
    std::string name;  // the block device's kernel name: "sdb1"
    std::string mountPoint;
};
std::vector<MountOnDisk> MountsOnDisk(const std::string& sysfsRoot,
                                      const std::string& mountInfoPath, const SysfsDisk& disk);

// Why the disk of the block device "major:minor" is no card to format, for the user; empty when
// it is one: it must be a card the drive list offers (removable, or on a USB or SD bus), hold
// none of the system's mounts and no swap (swapsPath: a /proc/swaps text), and be no part of
// another device (an encrypted or LVM volume, a RAID).
Phrase WhyNoCardToFormat(const std::string& sysfsRoot, const std::string& mountInfoPath,
                         const std::string& swapsPath, const std::string& device);

}  // namespace ostra
