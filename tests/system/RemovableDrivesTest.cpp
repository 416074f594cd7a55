#include <gtest/gtest.h>

#include "support/ThisSystem.h"
#include "system/RemovableDrives.h"

namespace ostra {
namespace {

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
        EXPECT_EQ(DriveEntryText(c.drive).English(),
                  test::kDriveRootFirst ? c.onWindows : c.onLinux);
    }
    EXPECT_EQ(SizeText(1000).English(), "1000 bytes");
    EXPECT_EQ(SizeText(64ULL << 20).English(), "64.0 MB");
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

}  // namespace
}  // namespace ostra
