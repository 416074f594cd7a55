// One reader of the mount table for everything that finds cards in it: the drive list and the
// eject. The rules read a mountinfo text and a sysfs root, so tests feed them a fake tree.
#include "system/MountTable.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

namespace ostra {

std::string UnescapeOctal(const std::string& field) {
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
            // The optional fields end at "-"; the file system's type follows.
            std::string field;
            while (fields >> field && field != "-") {
            }
            std::string fileSystem;
            fields >> fileSystem;
            entries.push_back({device, UnescapeOctal(mountPoint), fileSystem});
        }
    }
    return entries;
}

std::vector<MountEntry> ReadMountTable(const std::string& mountInfoPath) {
    std::ifstream in(mountInfoPath);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseMountInfo(text);
}

bool OnBlockDevice(const MountEntry& entry) {
    return entry.device.rfind("0:", 0) != 0;
}

std::optional<std::filesystem::path> BlockDeviceNode(const std::string& sysfsRoot,
                                                     const std::string& device) {
    std::error_code ec;
    std::filesystem::path node =
        std::filesystem::canonical(std::filesystem::path(sysfsRoot) / "dev" / "block" / device, ec);
    if (ec) {
        return std::nullopt;
    }
    return node;
}

std::filesystem::path DiskOfNode(const std::filesystem::path& node) {
    std::error_code ec;
    return std::filesystem::exists(node / "partition", ec) ? node.parent_path() : node;
}

std::string SysfsValue(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

bool IsSystemMount(const std::string& mountPoint) {
    static const std::set<std::string> kSystem = {"/", "/usr", "/var", "/home", "/boot"};
    return kSystem.count(mountPoint) != 0 || mountPoint.rfind("/boot/", 0) == 0;
}

}  // namespace ostra
