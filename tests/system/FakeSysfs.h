#pragma once

// A fake sysfs tree for the Linux rules that read one, which needs symbolic links.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "support/TempDir.h"

namespace ostra::test {

// A fake sysfs: /sys/devices/<bus path>/block/<disk>/<partition>, with /sys/dev/block links.
class FakeSysfs {
  public:
    void AddDisk(const std::string& device, const std::string& busPath, const std::string& disk,
                 const std::string& partition, const std::string& removable,
                 const std::string& mmcType = "", const std::string& label = "",
                 std::uint64_t sectors = 0, const std::string& uuid = "",
                 const std::string& serial = "") {
        const std::filesystem::path diskDir = root.Path() / "devices" / busPath / "block" / disk;
        std::filesystem::create_directories(diskDir);
        WriteText((diskDir / "removable").string(), removable + "\n");
        if (!mmcType.empty()) {
            std::filesystem::create_directories(diskDir / "device");
            WriteText((diskDir / "device" / "type").string(), mmcType + "\n");
            WriteText((diskDir / "device" / "serial").string(), serial + "\n");
        }
        std::filesystem::path node = diskDir;
        if (!partition.empty()) {
            node = diskDir / partition;
            std::filesystem::create_directories(node);
            WriteText((node / "partition").string(), "1\n");
        }
        std::filesystem::create_directories(root.Path() / "dev" / "block");
        std::filesystem::create_symlink(node, root.Path() / "dev" / "block" / device);
        if (sectors != 0) {
            WriteText((node / "size").string(), std::to_string(sectors) + "\n");
        }
        // udev's links: the label (\x20 for a space) and the id, pointing at the device node.
        for (const auto& [kind, name] :
             {std::pair{"by-label", label}, std::pair{"by-uuid", uuid}}) {
            std::filesystem::create_directories(root.Path() / "disk" / kind);
            if (!name.empty()) {
                std::filesystem::create_symlink("../../" + node.filename().string(),
                                                root.Path() / "disk" / kind / name);
            }
        }
    }
    TempDir root;
};

}  // namespace ostra::test
