#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostra {

// The mount table of the running system (Linux): what is mounted where, marked by the kernel on
// every change.
inline constexpr const char* kMountTable = "/proc/self/mountinfo";

// A mounted file system as the mount table lists it.
struct MountEntry {
    std::string device;      // "major:minor"
    std::string mountPoint;  // unescaped
    std::string fileSystem;  // its type: "vfat", "fuseblk"
};

// Parses a /proc/self/mountinfo text.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

// The entries of the mount table at mountInfoPath; none when it cannot be read.
std::vector<MountEntry> ReadMountTable(const std::string& mountInfoPath);

// False for a file system on no block device: major 0 (proc, tmpfs, overlays).
bool OnBlockDevice(const MountEntry& entry);

// The sysfs folder of the block device "major:minor", links resolved ("/sys/devices/.../sdb1");
// nullopt when the sysfs tree at sysfsRoot has no such device.
std::optional<std::filesystem::path> BlockDeviceNode(const std::string& sysfsRoot,
                                                     const std::string& device);

// The sysfs folder of the whole disk that the block device's folder node belongs to: the folder
// above a partition, node itself for a disk.
std::filesystem::path DiskOfNode(const std::filesystem::path& node);

// The value a sysfs attribute file holds (its first line); empty when it cannot be read.
std::string SysfsValue(const std::filesystem::path& file);

// The system's own mounts (/, /usr, /var, /home, /boot and below it), which no card may hold.
bool IsSystemMount(const std::string& mountPoint);

// A field of the mount table or of /proc/swaps, whose space, tab, newline and backslash the
// kernel escapes as \ooo.
std::string UnescapeOctal(const std::string& field);

}  // namespace ostra
