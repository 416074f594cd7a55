#pragma once

#include <string>
#include <vector>

namespace ostra {

// A mounted file system as the mount table lists it.
struct MountEntry {
    std::string device;      // "major:minor"
    std::string mountPoint;  // unescaped
};

// Parses a /proc/self/mountinfo text.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

// True when the block device behind "major:minor" is a card or stick: its disk is removable,
// or sits on a USB or SD bus (built-in card readers report removable 0). eMMC, the soldered
// kind of MMC, is no card. sysfsRoot is normally "/sys".
bool IsRemovableBlockDevice(const std::string& sysfsRoot, const std::string& device);

// The root folders of removable media, each ending in the separator, sorted. Never the system's
// own mounts (/, /usr, /var, /home, /boot).
std::vector<std::string> FindRemovableDrives(const std::string& sysfsRoot,
                                             const std::string& mountInfoPath);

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
std::vector<std::string> FindRemovableDrives();

}  // namespace ostra
