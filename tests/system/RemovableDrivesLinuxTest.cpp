// The Linux rule for which mounts are cards, on a fake sysfs tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "system/FakeSysfs.h"
#include "system/RemovableDrives.h"

namespace ostra {
namespace {

using test::FakeSysfs;

TEST(RemovableDrives, WhichMountsAreCards) {
    FakeSysfs sys;
    sys.AddDisk("8:0", "pci0000:00/ata1", "sda", "", "0");
    sys.AddDisk("8:2", "pci0000:00/ata1", "sda", "sda2", "0");
    sys.AddDisk("8:17", "pci0000:00/usb1/1-1/host6", "sdb", "sdb1", "1", "", "SDCARD", 15523840,
                "1A2B-3C4D");
    sys.AddDisk("8:33", "pci0000:00/usb2/2-1/host7", "sdc", "sdc1", "0", "", "MY\\x20CARD",
                62333952);  // USB reader
    sys.AddDisk("179:1", "platform/mmc0", "mmcblk0", "mmcblk0p1", "0", "SD", "", 0,
                "0c9e1d2f-77aa-4b1e-9d51-3f0a6c2b8e11", "0x9a3b0c21");
    sys.AddDisk("179:9", "platform/mmc1", "mmcblk1", "mmcblk1p1", "0", "MMC");  // eMMC
    sys.AddDisk("8:49", "pci0000:00/ata2", "sdd", "sdd1", "1");  // removable, on SATA
    const std::string mountinfo =
        "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
        "22 21 0:21 / /sys rw - sysfs sysfs rw\n"
        "30 21 8:17 / /media/user/CARD rw - vfat /dev/sdb1 rw\n"
        "31 21 8:33 / /media/user/MY\\040CARD rw - vfat /dev/sdc1 rw\n"
        "32 21 179:1 / /run/media/sd rw - vfat /dev/mmcblk0p1 rw\n"
        "33 21 179:9 / /data rw - ext4 /dev/mmcblk1p1 rw\n"
        "34 21 8:49 / /mnt/bay rw - ext4 /dev/sdd1 rw\n"
        "35 21 8:17 / /boot rw - vfat /dev/sdb1 rw\n"
        "36 21 8:99 / /mnt/gone rw - vfat /dev/sdz1 rw\n";
    test::WriteText(sys.root.File("mountinfo"), mountinfo);
    const auto drives =
        FindRemovableDrives(sys.root.Text(), sys.root.File("mountinfo"), sys.root.File("disk"));
    EXPECT_EQ(
        drives,
        (std::vector<Drive>{
            {"/media/user/CARD/", "SDCARD", 15523840ULL * 512, "1A2B-3C4D", ""},
            {"/media/user/MY CARD/", "MY CARD", 62333952ULL * 512, "", ""},
            {"/mnt/bay/", "", 0, "", ""},
            {"/run/media/sd/", "", 0, "0c9e1d2f-77aa-4b1e-9d51-3f0a6c2b8e11", "0x9a3b0c21"}}));
    EXPECT_EQ(DriveEntryText(drives[0]).English(), "SDCARD \u00B7 7.4 GB \u00B7 /media/user/CARD/");
}

// A live system on a USB stick, or a board started from its SD card: the system's own mounts
// sit on a removable disk, and still none of them is offered as a card.
TEST(RemovableDrives, SystemOnARemovableDiskIsNoCard) {
    FakeSysfs sys;
    sys.AddDisk("8:1", "pci0000:00/usb1/1-1/host6", "sda", "sda1", "1");
    sys.AddDisk("179:1", "platform/mmc0", "mmcblk0", "mmcblk0p1", "0", "SD");
    sys.AddDisk("8:17", "pci0000:00/usb2/2-1/host7", "sdb", "sdb1", "1");
    std::string mountinfo = "40 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    int id = 41;
    for (const char* system : {"/usr", "/var", "/home", "/boot", "/boot/efi"}) {
        mountinfo +=
            std::to_string(id++) + " 40 179:1 / " + system + " rw - ext4 /dev/mmcblk0p1 rw\n";
    }
    mountinfo += "60 40 8:17 / /media/user/CARD rw - vfat /dev/sdb1 rw\n";
    test::WriteText(sys.root.File("mountinfo"), mountinfo);
    EXPECT_EQ(
        FindRemovableDrives(sys.root.Text(), sys.root.File("mountinfo"), sys.root.File("disk")),
        (std::vector<Drive>{{"/media/user/CARD/", "", 0, "", ""}}));
}

TEST(RemovableDrives, NoMountTableNoDrives) {
    test::TempDir empty;
    EXPECT_TRUE(FindRemovableDrives(empty.Text(), empty.File("none"), empty.File("none")).empty());
}

}  // namespace
}  // namespace ostra
