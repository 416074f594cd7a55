// Design notes:
// - Windows asks GetDriveTypeA for D: to Z:, so floppies at A: and B: and the system drive C:
//   are never offered.
// - A drive shows its label and size beside its root: with two readers the mount point alone
//   does not say which card is which. Linux takes the label from udev's by-label links and the
//   size from sysfs, both from folders a test can fake; Windows asks the volume.
// - Linux has no drive letters: a card is any mounted file system whose disk says it is
//   removable, or hangs off a USB or SD bus, since built-in card readers often report
//   removable 0. The rule reads a sysfs root and a mountinfo text, so tests feed it a fake tree.
// - The rules are here, for every system; the system's own list of its drives is in
//   RemovableDrivesLinux.cpp and RemovableDrivesWindows.cpp.
#include "system/RemovableDrives.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "system/MountTable.h"
#include "system/RemovableDrivesOs.h"

namespace ostra {

namespace fs = std::filesystem;

namespace {

// udev escapes a label's unsafe bytes as \xHH in its link name.
std::string UnescapeUdev(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3])) != 0) {
            out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// The name of the link in linkDir (udev's by-label or by-uuid) that points at the device node
// named node ("sdb1"), unescaped.
std::string LinkNameOf(const fs::path& linkDir, const std::string& node) {
    std::error_code ec;
    for (fs::directory_iterator it(linkDir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = fs::read_symlink(it->path(), ec);
        if (!ec && target.filename() == node) {
            return UnescapeUdev(it->path().filename().string());
        }
        ec.clear();
    }
    return {};
}

// An SD card tells its serial number to a reader on the SD bus; a USB reader tells only its own.
std::string SdCardSerial(const fs::path& node) {
    const fs::path device = DiskOfNode(node) / "device";
    return SysfsValue(device / "type") == "SD" ? SysfsValue(device / "serial") : std::string();
}

}  // namespace

bool IsRemovableBlockDevice(const std::string& sysfsRoot, const std::string& device) {
    const std::optional<fs::path> node = BlockDeviceNode(sysfsRoot, device);
    if (!node) {
        return false;
    }
    const fs::path disk = DiskOfNode(*node);
    const std::string diskPath = disk.generic_string();
    const std::string name = disk.filename().string();
    if (name.rfind("mmcblk", 0) == 0) {
        // SD cards say "SD"; eMMC (and its boot partitions) say "MMC".
        return SysfsValue(disk / "device" / "type") == "SD";
    }
    if (SysfsValue(disk / "removable") == "1") {
        return true;
    }
    return diskPath.find("/usb") != std::string::npos;
}

std::vector<Drive> FindRemovableDrives(const std::string& sysfsRoot,
                                       const std::string& mountInfoPath,
                                       const std::string& diskLinksDir) {
    std::map<std::string, Drive> drives;
    for (const MountEntry& entry : ReadMountTable(mountInfoPath)) {
        if (!OnBlockDevice(entry) || IsSystemMount(entry.mountPoint)) {
            continue;
        }
        if (!IsRemovableBlockDevice(sysfsRoot, entry.device)) {
            continue;
        }
        Drive drive;
        drive.root = entry.mountPoint.back() == '/' ? entry.mountPoint : entry.mountPoint + "/";
        if (const std::optional<fs::path> node = BlockDeviceNode(sysfsRoot, entry.device)) {
            const std::string name = node->filename().string();
            drive.label = LinkNameOf(fs::path(diskLinksDir) / "by-label", name);
            drive.volumeId = LinkNameOf(fs::path(diskLinksDir) / "by-uuid", name);
            drive.serial = SdCardSerial(*node);
            // sysfs gives every block device's size in 512-byte units, whatever its sectors.
            const std::string sectors = SysfsValue(*node / "size");
            if (!sectors.empty() && std::all_of(sectors.begin(), sectors.end(), ::isdigit)) {
                drive.bytes = std::stoull(sectors) * 512U;
            }
        }
        drives.emplace(drive.root, drive);
    }
    std::vector<Drive> sorted;
    sorted.reserve(drives.size());
    for (auto& [root, drive] : drives) {
        sorted.push_back(drive);
    }
    return sorted;
}

Phrase SizeText(std::uint64_t bytes) {
    const Phrase units[] = {Say("system", "%1 bytes"), Say("system", "%1 KB"),
                            Say("system", "%1 MB"), Say("system", "%1 GB"), Say("system", "%1 TB")};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    char number[32];
    std::snprintf(number, sizeof number, unit == 0 ? "%.0f" : "%.1f", value);
    return units[unit].With(number);
}

Phrase DriveEntryText(const Drive& drive) {
    std::vector<Phrase> parts;
    if (!drive.label.empty()) {
        parts.push_back(Phrase::Verbatim(drive.label));
    }
    if (drive.bytes != 0) {
        parts.push_back(SizeText(drive.bytes));
    }
    const bool rootFirst = SystemEntryLayout() == EntryLayout::RootFirst;
    if (rootFirst) {
        parts.insert(parts.begin(), Phrase::Verbatim(drive.root));
    } else {
        parts.push_back(Phrase::Verbatim(drive.root));
    }
    std::string pattern;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        pattern += (i == 0 ? "%" : rootFirst ? " %" : " \u00B7 %") + std::to_string(i + 1);
    }
    Phrase entry = Phrase::Untranslated(pattern);
    for (Phrase& part : parts) {
        entry.Add(std::move(part));
    }
    return entry;
}

std::vector<std::string> SelectRemovableLetters(const std::vector<DriveLetter>& drives) {
    std::set<char> letters;
    for (const DriveLetter& drive : drives) {
        if (drive.letter >= 'D' && drive.letter <= 'Z' && drive.type == DriveType::Removable) {
            letters.insert(drive.letter);
        }
    }
    std::vector<std::string> roots;
    roots.reserve(letters.size());
    for (char letter : letters) {
        roots.push_back(std::string(1, letter) + ":\\");
    }
    return roots;
}

}  // namespace ostra
