#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "support/TempDir.h"
#include "system/CardEjectLinux.h"
#include "system/FakeSysfs.h"

namespace ostra {
namespace {

using test::FakeSysfs;

// The eject finds the block device under a card's mount point; anything else is no disk.
TEST(CardEject, BlockDeviceUnderAMountPoint) {
    FakeSysfs sys;
    sys.AddDisk("8:17", "pci0000:00/usb1/1-1/host6", "sdb", "sdb1", "1");
    test::WriteText(sys.root.File("mountinfo"),
                    "30 21 8:17 / /media/user/MY\\040CARD rw - vfat /dev/sdb1 rw\n"
                    "31 21 0:40 / /tmp/ram rw - tmpfs tmpfs rw\n");
    const std::string mountinfo = sys.root.File("mountinfo");
    EXPECT_EQ(BlockDeviceAt("/media/user/MY CARD/", mountinfo, sys.root.Text()), "sdb1");
    EXPECT_EQ(BlockDeviceAt("/media/user/MY CARD", mountinfo, sys.root.Text()), "sdb1");
    EXPECT_EQ(BlockDeviceAt("/tmp/ram/", mountinfo, sys.root.Text()), "");
    EXPECT_EQ(BlockDeviceAt("/media/user/", mountinfo, sys.root.Text()), "");
}

// What holds a busy card: this process, with a file open on it, is named as the system knows it.
TEST(CardEject, ProcessesUsingNameTheHolder) {
    test::TempDir card;
    test::WriteText(card.File("held.txt"), "x");
    std::ifstream held(card.File("held.txt"));
    std::string name;
    std::getline(std::ifstream("/proc/self/comm"), name);
    const std::string me = name + " (process " + std::to_string(::getpid()) + ")";
    const auto users = ProcessesUsing(card.File(""), "/proc");
    EXPECT_NE(std::find(users.begin(), users.end(), me), users.end());
    EXPECT_TRUE(ProcessesUsing(card.File("none"), "/proc").empty());
}

}  // namespace
}  // namespace ostra
