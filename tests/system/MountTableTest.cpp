#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/MountTable.h"

namespace ostra {
namespace {

// Each line's device, mount point (unescaped) and type, whatever optional fields stand between.
TEST(MountTable, DeviceMountPointAndType) {
    const std::vector<MountEntry> entries = ParseMountInfo(
        "21 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
        "36 21 7:1 / /media/ann/MY\\040CARD rw,nosuid shared:7 master:1 - fuseblk /dev/loop0p1 "
        "rw,user_id=0\n"
        "40 21 0:45 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "cut short\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].fileSystem, "ext4");
    EXPECT_EQ(entries[1].device, "7:1");
    EXPECT_EQ(entries[1].mountPoint, "/media/ann/MY CARD");
    EXPECT_EQ(entries[1].fileSystem, "fuseblk");
    EXPECT_TRUE(OnBlockDevice(entries[1]));
    EXPECT_FALSE(OnBlockDevice(entries[2]));
}

}  // namespace
}  // namespace ostra
