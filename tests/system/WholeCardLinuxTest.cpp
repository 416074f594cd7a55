// Which disks a format may take, on a fake sysfs tree, mount table and swap list: the rule
// that keeps the system's own disks out of reach.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "system/FakeSysfs.h"
#include "system/WholeCard.h"
#include "system/WholeCardLinux.h"

namespace ostra {
namespace {

using test::FakeSysfs;

constexpr const char* kUsb1 = "pci0000:00/usb1/1-1/host6";
constexpr const char* kUsb2 = "pci0000:00/usb2/2-1/host7";
constexpr const char* kAta = "pci0000:00/ata1";

struct Machine {
    Machine() {
        sys.AddDisk("8:0", kAta, "sda", "", "0");  // the system's disk
        sys.AddDisk("8:2", kAta, "sda", "sda2", "0");
        sys.AddDisk("8:16", kUsb1, "sdb", "", "1");  // a card in a USB reader, two partitions
        sys.AddDisk("8:17", kUsb1, "sdb", "sdb1", "1");
        sys.AddDisk("8:18", kUsb1, "sdb", "sdb2", "1");
        sys.AddDisk("8:32", kUsb2, "sdc", "", "1");  // a stick: a live system, or a swap
        sys.AddDisk("8:33", kUsb2, "sdc", "sdc1", "1");
        sys.AddDisk("179:0", "platform/mmc0", "mmcblk0", "", "0", "SD");
        sys.AddDisk("179:1", "platform/mmc0", "mmcblk0", "mmcblk0p1", "0", "SD");
        sys.AddDisk("179:8", "platform/mmc1", "mmcblk1", "", "0", "MMC");  // eMMC, soldered
        sys.AddDisk("8:48", "pci0000:00/ata2", "sdd", "", "1");            // removable, on SATA
        mountInfo = sys.root.File("mountinfo");
        swaps = sys.root.File("swaps");
        test::WriteText(swaps, "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n");
    }
    void Mounts(const std::string& lines) {
        test::WriteText(mountInfo, "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n" + lines);
    }
    std::string Why(const std::string& device) const {
        return WhyNoCardToFormat(sys.root.Text(), mountInfo, swaps, device).English();
    }
    std::filesystem::path DiskFolder(const char* bus, const char* disk) const {
        return sys.root.Path() / "devices" / bus / "block" / disk;
    }
    FakeSysfs sys;
    std::string mountInfo;
    std::string swaps;
};

// Each row: what is on the machine besides the system on sda2, the device named, and what the
// refusal says (empty: the card may be formatted).
struct Row {
    const char* name;
    const char* mounts;
    const char* swaps;
    const char* holder;  // a device built on sdb1
    const char* device;
    const char* refusal;
};

const Row kRows[] = {
    {"CardInAUsbReader", "30 21 8:17 / /media/ann/CARD rw - vfat /dev/sdb1 rw\n", "", "", "8:17",
     ""},
    {"TheCardItself", "", "", "", "8:16", ""},
    {"SdCardInABuiltInSlot", "", "", "", "179:1", ""},
    {"RemovableDiskOnSata", "", "", "", "8:48", ""},
    {"TheSystemDisk", "", "", "", "8:2", "it is not a card or stick"},
    {"EmbeddedMmc", "", "", "", "179:8", "it is not a card or stick"},
    {"NoSuchDevice", "", "", "", "8:99", "the system shows no disk behind it"},
    {"RootOnAStick", "40 1 8:33 / / rw - ext4 /dev/sdc1 rw\n", "", "", "8:32",
     "it holds the system's own /"},
    {"LiveSystemOnAStick", "40 21 8:33 / /usr rw - ext4 /dev/sdc1 rw\n", "", "", "8:32",
     "it holds the system's own /usr"},
    {"BootOnTheCardsOtherPartition",
     "30 21 8:17 / /media/ann/CARD rw - vfat /dev/sdb1 rw\n"
     "31 21 8:18 / /boot/efi rw - vfat /dev/sdb2 rw\n",
     "", "", "8:17", "it holds the system's own /boot/efi"},
    // Every one named, the last after "and".
    {"HomeAndVarOnTheCard",
     "30 21 8:17 / /home rw - ext4 /dev/sdb1 rw\n"
     "31 21 8:18 / /var rw - ext4 /dev/sdb2 rw\n",
     "", "", "8:17", "it holds the system's own /home and /var"},
    {"ThreeSystemFoldersOnTheCard",
     "30 21 8:17 / /home rw - ext4 /dev/sdb1 rw\n"
     "31 21 8:18 / /var rw - ext4 /dev/sdb2 rw\n"
     "32 21 8:18 / /boot rw - ext4 /dev/sdb2 rw\n",
     "", "", "8:17", "it holds the system's own /home, /var and /boot"},
    {"SwapOnAPartition", "", "/dev/sdc1\tpartition\t1048572\t0\t-2\n", "", "8:32",
     "the system swaps to it (/dev/sdc1)"},
    {"SwapOnAnotherDisk", "", "/dev/sda3\tpartition\t1048572\t0\t-2\n", "", "8:32", ""},
    {"EncryptedVolumeOnIt", "", "", "dm-0", "8:16", "it is part of dm-0"},
};

class WholeCardRule : public ::testing::TestWithParam<Row> {};

TEST_P(WholeCardRule, RefusesWhatIsNoCard) {
    const Row& row = GetParam();
    Machine machine;
    machine.Mounts(row.mounts);
    test::WriteText(machine.swaps,
                    std::string("Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n") + row.swaps);
    if (*row.holder != '\0') {
        std::filesystem::create_directories(machine.DiskFolder(kUsb1, "sdb") / "sdb1" / "holders" /
                                            row.holder);
    }
    const std::string why = machine.Why(row.device);
    if (*row.refusal == '\0') {
        EXPECT_EQ(why, "");
    } else {
        EXPECT_EQ(why.rfind(row.refusal, 0), 0U) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, WholeCardRule, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A refusal names the card and what was not done to it, then why, the reason kept as its own
// phrase so that the window translates it too.
TEST(WholeCard, RefusalSaysWhatWasNotDone) {
    const Phrase why = Say("system", "it is no longer a disk");
    const struct {
        CardTask task;
        const char* said;
    } cases[] = {
        {CardTask::Format, "/dev/sdb is not formatted: it is no longer a disk"},
        {CardTask::Check, "/dev/sdb is not checked: it is no longer a disk"},
    };
    for (const auto& c : cases) {
        const Phrase refusal = Refusal("/dev/sdb", c.task, why);
        EXPECT_EQ(refusal.English(), c.said);
        EXPECT_TRUE(refusal.IsTranslated());
        ASSERT_FALSE(refusal.Pieces().empty());
        ASSERT_NE(refusal.Pieces().back().phrase, nullptr);
        EXPECT_EQ(*refusal.Pieces().back().phrase, why);
    }
}

// The card is the whole disk, whichever of its partitions or mounts named it.
TEST(WholeCard, TheWholeDiskBehindAMountOrAPartition) {
    Machine machine;
    machine.Mounts(
        "30 21 8:17 / /media/ann/MY\\040CARD rw - vfat /dev/sdb1 rw\n"
        "31 21 8:18 / /media/ann/SECOND rw - ext4 /dev/sdb2 rw\n"
        "32 21 8:18 / /media/ann/again rw - ext4 /dev/sdb2 rw\n"
        "33 21 0:40 / /media/ann/SECOND rw - tmpfs tmpfs rw\n");
    EXPECT_EQ(CardDeviceNumber("/media/ann/MY CARD", machine.mountInfo), "8:17");
    EXPECT_EQ(CardDeviceNumber("/media/ann/MY CARD/", machine.mountInfo), "8:17");
    // Something mounted over the card hides it; a folder that is no mount point names nothing.
    EXPECT_EQ(CardDeviceNumber("/media/ann/SECOND", machine.mountInfo), "");
    EXPECT_EQ(CardDeviceNumber("/media/ann", machine.mountInfo), "");

    const std::optional<SysfsDisk> disk = WholeDiskOf(machine.sys.root.Text(), "8:18");
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->name, "sdb");
    EXPECT_EQ(disk->partitions, (std::vector<std::string>{"sdb1", "sdb2"}));
    const std::vector<MountOnDisk> mounts =
        MountsOnDisk(machine.sys.root.Text(), machine.mountInfo, *disk);
    ASSERT_EQ(mounts.size(), 3U);
    EXPECT_EQ(mounts[0].name, "sdb1");
    EXPECT_EQ(mounts[0].mountPoint, "/media/ann/MY CARD");
    EXPECT_EQ(mounts[2].name, "sdb2");
    EXPECT_EQ(mounts[2].mountPoint, "/media/ann/again");
    EXPECT_FALSE(WholeDiskOf(machine.sys.root.Text(), "8:99"));
}

// A swap file counts where the file system that holds it lies: here the fake card's third
// partition stands for the folder's own file system.
TEST(WholeCard, SwapFileOnTheCard) {
    Machine machine;
    test::TempDir files;
    test::WriteText(files.File("swap file"), "");
    struct stat info {};
    ASSERT_EQ(::stat(files.File("swap file").c_str(), &info), 0);
    const std::string number =
        std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    machine.sys.AddDisk(number, kUsb1, "sdb", "sdb3", "1");
    test::WriteText(machine.swaps, "Filename\tType\tSize\tUsed\tPriority\n" +
                                       files.File("swap\\040file") + "\tfile\t1024\t0\t-2\n");
    machine.Mounts("");
    EXPECT_EQ(machine.Why("8:16"), "the system swaps to it (" + files.File("swap file") + ")");
    EXPECT_EQ(machine.Why("8:32"), "");
}

}  // namespace
}  // namespace ostra
