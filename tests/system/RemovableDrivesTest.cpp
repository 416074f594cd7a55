#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

#include "support/TempDir.h"
#include "system/CardEject.h"
#include "system/RemovableDrives.h"

namespace ostra {
namespace {

namespace fs = std::filesystem;

// What the list shows: label, size and root, each left out when unknown.
TEST(RemovableDrives, EntryTexts) {
    struct Case {
        Drive drive;
        const char* onLinux;
        const char* onWindows;
    };
    const Case cases[] = {
        {{"/media/ann/SDCARD/", "SDCARD", 7945689498ULL},
         "SDCARD \u00B7 7.4 GB \u00B7 /media/ann/SDCARD/",
         "/media/ann/SDCARD/ SDCARD 7.4 GB"},
        {{"E:\\", "SDCARD", 7945689498ULL},
         "SDCARD \u00B7 7.4 GB \u00B7 E:\\",
         "E:\\ SDCARD 7.4 GB"},
        {{"E:\\", "", 1536ULL << 20}, "1.5 GB \u00B7 E:\\", "E:\\ 1.5 GB"},
        {{"E:\\", "Карта", 0}, "Карта \u00B7 E:\\", "E:\\ Карта"},
        {{"E:\\", "", 0}, "E:\\", "E:\\"},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(DriveEntryText(c.drive), c.onWindows);
#else
        EXPECT_EQ(DriveEntryText(c.drive), c.onLinux);
#endif
    }
    EXPECT_EQ(SizeText(1000), "1000 bytes");
    EXPECT_EQ(SizeText(64ULL << 20), "64.0 MB");
}

TEST(RemovableDrives, WindowsLettersThatAreCards) {
    using T = DriveType;
    const std::vector<DriveLetter> table = {
        {'A', T::Removable}, {'B', T::Removable}, {'C', T::Fixed},  {'Z', T::Removable},
        {'D', T::Removable}, {'E', T::CdRom},     {'F', T::Remote}, {'G', T::NoRootDir},
        {'H', T::RamDisk},   {'I', T::Unknown},   {'J', T::Fixed},  {'K', T::Removable},
    };
    EXPECT_EQ(SelectRemovableLetters(table), (std::vector<std::string>{"D:\\", "K:\\", "Z:\\"}));
    EXPECT_TRUE(SelectRemovableLetters({}).empty());
}

#ifndef _WIN32
// The Linux rule on a fake sysfs tree, which needs symbolic links.

// A fake sysfs: /sys/devices/<bus path>/block/<disk>/<partition>, with /sys/dev/block links.
class FakeSysfs {
  public:
    void AddDisk(const std::string& device, const std::string& busPath, const std::string& disk,
                 const std::string& partition, const std::string& removable,
                 const std::string& mmcType = "", const std::string& label = "",
                 std::uint64_t sectors = 0, const std::string& uuid = "",
                 const std::string& serial = "") {
        const fs::path diskDir = root.Path() / "devices" / busPath / "block" / disk;
        fs::create_directories(diskDir);
        test::WriteText((diskDir / "removable").string(), removable + "\n");
        if (!mmcType.empty()) {
            fs::create_directories(diskDir / "device");
            test::WriteText((diskDir / "device" / "type").string(), mmcType + "\n");
            test::WriteText((diskDir / "device" / "serial").string(), serial + "\n");
        }
        fs::path node = diskDir;
        if (!partition.empty()) {
            node = diskDir / partition;
            fs::create_directories(node);
            test::WriteText((node / "partition").string(), "1\n");
        }
        fs::create_directories(root.Path() / "dev" / "block");
        fs::create_symlink(node, root.Path() / "dev" / "block" / device);
        if (sectors != 0) {
            test::WriteText((node / "size").string(), std::to_string(sectors) + "\n");
        }
        // udev's links: the label (\x20 for a space) and the id, pointing at the device node.
        for (const auto& [kind, name] :
             {std::pair{"by-label", label}, std::pair{"by-uuid", uuid}}) {
            fs::create_directories(root.Path() / "disk" / kind);
            if (!name.empty()) {
                fs::create_symlink("../../" + node.filename().string(),
                                   root.Path() / "disk" / kind / name);
            }
        }
    }
    test::TempDir root;
};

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
    EXPECT_EQ(DriveEntryText(drives[0]), "SDCARD \u00B7 7.4 GB \u00B7 /media/user/CARD/");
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

// The eject finds the block device under a card's mount point; anything else is no disk.
TEST(RemovableDrives, BlockDeviceUnderAMountPoint) {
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

// A busy card is asked again for a short while (an indexer lets go), and no longer.
TEST(CardEject, BusyIsAskedAgainForAShortWhile) {
    for (const int busyAnswers : {0, 2, 100}) {
        SCOPED_TRACE(busyAnswers);
        int asked = 0;
        const auto began = std::chrono::steady_clock::now();
        const EjectOutcome outcome = AskWhileBusy([&] {
            return ++asked <= busyAnswers ? EjectOutcome::Failed("busy", EjectFailure::Busy)
                                          : EjectOutcome::Done();
        });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (busyAnswers < 100) {
            EXPECT_TRUE(outcome.ejected);
            EXPECT_EQ(asked, busyAnswers + 1);
        } else {
            EXPECT_FALSE(outcome.ejected);
            EXPECT_GT(asked, 2);
            EXPECT_GT(seconds, 1.0);
        }
        EXPECT_LT(seconds, 5.0);
    }
    // Any other failure is final at once.
    int asked = 0;
    AskWhileBusy([&] {
        ++asked;
        return EjectOutcome::Failed("no", EjectFailure::NotAllowed);
    });
    EXPECT_EQ(asked, 1);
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

TEST(RemovableDrives, NoMountTableNoDrives) {
    test::TempDir empty;
    EXPECT_TRUE(FindRemovableDrives(empty.Text(), empty.File("none"), empty.File("none")).empty());
}

#endif

}  // namespace
}  // namespace ostra
