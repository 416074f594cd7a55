// Design notes:
// - Windows asks GetDriveTypeA for D: to Z:, so floppies at A: and B: and the system drive C:
//   are never offered.
// - Linux has no drive letters: a card is any mounted file system whose disk says it is
//   removable, or hangs off a USB or SD bus, since built-in card readers often report
//   removable 0. The rule reads a sysfs root and a mountinfo text, so tests feed it a fake tree.
#include "system/RemovableDrives.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace ostra {

namespace fs = std::filesystem;

namespace {

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<long>(i) + 1,
                        field.begin() + static_cast<long>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string ReadSmallFile(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

bool IsSystemMount(const std::string& mountPoint) {
    static const std::set<std::string> kSystem = {"/", "/usr", "/var", "/home", "/boot"};
    return kSystem.count(mountPoint) != 0 || mountPoint.rfind("/boot/", 0) == 0;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
    std::vector<MountEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id;
        std::string parent;
        std::string device;
        std::string root;
        std::string mountPoint;
        if (fields >> id >> parent >> device >> root >> mountPoint) {
            entries.push_back({device, Unescape(mountPoint)});
        }
    }
    return entries;
}

bool IsRemovableBlockDevice(const std::string& sysfsRoot, const std::string& device) {
    std::error_code ec;
    const fs::path link = fs::path(sysfsRoot) / "dev" / "block" / device;
    fs::path node = fs::canonical(link, ec);
    if (ec) {
        return false;
    }
    // A partition's disk is the folder above it.
    const fs::path disk = fs::exists(node / "partition", ec) ? node.parent_path() : node;
    const std::string diskPath = disk.generic_string();
    const std::string name = disk.filename().string();
    if (name.rfind("mmcblk", 0) == 0) {
        // SD cards say "SD"; eMMC (and its boot partitions) say "MMC".
        return ReadSmallFile(disk / "device" / "type") == "SD";
    }
    if (ReadSmallFile(disk / "removable") == "1") {
        return true;
    }
    return diskPath.find("/usb") != std::string::npos;
}

std::vector<std::string> FindRemovableDrives(const std::string& sysfsRoot,
                                             const std::string& mountInfoPath) {
    std::ifstream in(mountInfoPath);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> roots;
    for (const MountEntry& entry : ParseMountInfo(text)) {
        if (entry.device.rfind("0:", 0) == 0 || IsSystemMount(entry.mountPoint)) {
            continue;  // major 0: no block device (proc, tmpfs, overlays)
        }
        if (IsRemovableBlockDevice(sysfsRoot, entry.device)) {
            roots.insert(entry.mountPoint.back() == '/' ? entry.mountPoint
                                                        : entry.mountPoint + "/");
        }
    }
    return {roots.begin(), roots.end()};
}

std::vector<std::string> SelectRemovableLetters(const std::vector<DriveLetter>& drives) {
    std::set<char> letters;
    for (const DriveLetter& drive : drives) {
        if (drive.letter >= 'D' && drive.letter <= 'Z' && drive.type == DriveType::Removable) {
            letters.insert(drive.letter);
        }
    }
    std::vector<std::string> roots;
    for (char letter : letters) {
        roots.push_back(std::string(1, letter) + ":\\");
    }
    return roots;
}

std::vector<std::string> FindRemovableDrives() {
#ifdef _WIN32
    std::vector<DriveLetter> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        DriveType type = DriveType::Unknown;
        switch (GetDriveTypeA(root.c_str())) {
            case DRIVE_NO_ROOT_DIR:
                type = DriveType::NoRootDir;
                break;
            case DRIVE_REMOVABLE:
                type = DriveType::Removable;
                break;
            case DRIVE_FIXED:
                type = DriveType::Fixed;
                break;
            case DRIVE_REMOTE:
                type = DriveType::Remote;
                break;
            case DRIVE_CDROM:
                type = DriveType::CdRom;
                break;
            case DRIVE_RAMDISK:
                type = DriveType::RamDisk;
                break;
            default:
                break;
        }
        drives.push_back({letter, type});
    }
    return SelectRemovableLetters(drives);
#else
    return FindRemovableDrives("/sys", "/proc/self/mountinfo");
#endif
}

}  // namespace ostra
