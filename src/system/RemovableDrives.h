#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Phrase.h"

namespace ostra {

// A card the user can pick: where it is mounted (what a write uses) and what tells it apart.
struct Drive {
    std::string root;         // the mount point or drive root, ending in the separator
    std::string label;        // the volume label, UTF-8; empty when it has none
    std::uint64_t bytes = 0;  // its size; 0 when unknown
    // What tells one card from another wherever it is mounted: the file system's id (a UUID or
    // "1A2B-3C4D", as the system shows it) and the card's serial number where the system tells
    // (SD cards in a built-in reader); empty when unknown.
    std::string volumeId{};
    std::string serial{};
    friend bool operator==(const Drive&, const Drive&) = default;
};

// What the drive list shows for a drive, so that two cards can be told apart:
// "SDCARD · 7.4 GB · /media/ann/SDCARD/" on Linux, "E:\ SDCARD 7.4 GB" on Windows (as
// Explorer puts it). Sizes in binary units, as the systems show them.
Phrase DriveEntryText(const Drive& drive);
Phrase SizeText(std::uint64_t bytes);

// True when the block device behind "major:minor" is a card or stick: its disk is removable,
// or sits on a USB or SD bus (built-in card readers report removable 0). eMMC, the soldered
// kind of MMC, is no card. sysfsRoot is normally "/sys".
bool IsRemovableBlockDevice(const std::string& sysfsRoot, const std::string& device);

// The removable media, sorted by their root folders, each ending in the separator. Never the
// system's own mounts (/, /usr, /var, /home, /boot). The label comes from the udev links in
// byLabelDir (normally /dev/disk/by-label), the size from the block device in sysfs.
std::vector<Drive> FindRemovableDrives(const std::string& sysfsRoot,
                                       const std::string& mountInfoPath,
                                       const std::string& byLabelDir);

// What Windows says a drive letter is (GetDriveType's answers).
enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };
struct DriveLetter {
    char letter;  // 'A' to 'Z'
    DriveType type;
};

// The roots ("E:\") of the removable drives among D: to Z:, in letter order: A: and B: are
// floppies and C: the system drive, whatever they claim.
std::vector<std::string> SelectRemovableLetters(const std::vector<DriveLetter>& drives);

// The same for the running system: D: to Z: on Windows, mounted removable media elsewhere.
std::vector<Drive> FindRemovableDrives();

}  // namespace ostra
