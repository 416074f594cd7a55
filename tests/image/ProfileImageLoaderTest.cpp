#include <gtest/gtest.h>

#include <vector>

#include "image/ProfileImageLoader.h"
#include "profile/BuiltInProfiles.h"
#include "profile/ProfileConversion.h"
#include "support/FaultyFileSystem.h"
#include "support/Records.h"
#include "support/TempDir.h"
#include "system/IoError.h"

namespace ostra {
namespace {

using test::ImageWithRecords;
using test::PageRecord;
using test::RecordingNotifier;
using test::TempDir;

ProfileTable Garbage() {
    ProfileTable table;
    for (auto& r : table) {
        r.words.fill(-7);
    }
    return table;
}

bool IsBuiltIn(const ProfileTable& table, std::size_t slot) {
    return table[slot] == MakeBuiltInProfile(slot);
}

class LoaderTest : public ::testing::Test {
  protected:
    bool Load(const std::vector<std::uint8_t>& bytes, unsigned first = 0, unsigned last = 7) {
        test::WriteBytes(dir.File("p.bin"), bytes);
        return LoadProfileImage(dir.File("p.bin"), first, last, table, notifier);
    }
    TempDir dir;
    ProfileTable table = Garbage();
    RecordingNotifier notifier;
};

TEST_F(LoaderTest, SizeRuleAt4607And4608Bytes) {
    auto bytes = ImageWithRecords(test::DevicePageRecords(), 9);
    ASSERT_EQ(bytes.size(), 4608U);
    EXPECT_TRUE(Load(bytes));
    for (int slot = 0; slot < 8; ++slot) {
        ProfileRecord expected = PageRecord(slot);
        expected[word::ModeType] = 62;
        EXPECT_EQ(table[slot], expected) << slot;
    }
    bytes.pop_back();
    EXPECT_FALSE(Load(bytes));
    for (std::size_t slot = 0; slot < 8; ++slot) {
        EXPECT_TRUE(IsBuiltIn(table, slot));
    }
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(LoaderTest, FailingRecordStopsWithEarlierSlotsLoaded) {
    auto device = test::DevicePageRecords();
    device[3][word::Fps] = 2;
    EXPECT_FALSE(Load(ImageWithRecords(device, 12)));
    for (std::size_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(IsBuiltIn(table, slot), slot >= 3) << slot;
    }
    device = test::DevicePageRecords();
    device[0][word::EndMark] = 0;
    EXPECT_FALSE(Load(ImageWithRecords(device, 12)));
    for (std::size_t slot = 0; slot < 8; ++slot) {
        EXPECT_TRUE(IsBuiltIn(table, slot));
    }
}

// A read that fails half-way (a card pulled out) ends the load with the reason; the slots read
// before it keep their records, the rest the built-in profiles.
TEST_F(LoaderTest, ReadFailingHalfWayKeepsTheSlotsBeforeIt) {
    test::WriteBytes(dir.File("p.bin"), ImageWithRecords(test::DevicePageRecords(), 12));
    test::FaultyFileSystem files;
    files.failReadNumber = 5;  // the system sector, slots 0 to 2, then slot 3's sector
    try {
        LoadProfileImage(files, dir.File("p.bin"), 0, 7, table, notifier);
        FAIL() << "the failed read was not reported";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), dir.File("p.bin"));
        EXPECT_EQ(error.Reason(), "Input/output error");
    }
    for (std::size_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(IsBuiltIn(table, slot), slot >= 3) << slot;
    }
}

TEST_F(LoaderTest, ProfileNumberKeptAndCrcIgnored) {
    auto device = test::DevicePageRecords();
    device[0][word::ProfileNumber] = 5;
    auto bytes = ImageWithRecords(device, 15);
    bytes[kSectorSize + 511] ^= 0x5A;  // a wrong CRC byte in slot 0's sector
    EXPECT_TRUE(Load(bytes));
    EXPECT_EQ(table[0][word::ProfileNumber], 5);
    EXPECT_EQ(table[0][word::FrameSize], 0);
}

TEST_F(LoaderTest, RangeArguments) {
    auto bytes = ImageWithRecords(test::DevicePageRecords(), 9);
    const ProfileTable before = table;
    EXPECT_FALSE(Load(bytes, 0, 8));
    EXPECT_EQ(table, before);

    // Slots 2 to 4 need (4 - 2 + 2) sectors of file; they are read from sectors 3 to 5.
    EXPECT_TRUE(Load(bytes, 2, 4));
    for (std::size_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(IsBuiltIn(table, slot), slot < 2 || slot > 4) << slot;
    }
    // A range that runs past the end of a long-enough file stops quietly at the short read.
    bytes.resize(6 * kSectorSize);
    EXPECT_TRUE(Load(bytes, 3, 7));
    EXPECT_FALSE(IsBuiltIn(table, 3));
    EXPECT_FALSE(IsBuiltIn(table, 4));
    EXPECT_TRUE(IsBuiltIn(table, 5));
    // first > last reads nothing.
    EXPECT_TRUE(Load(bytes, 5, 4));
    EXPECT_TRUE(IsBuiltIn(table, 5));
}

TEST_F(LoaderTest, MissingFileOrDirectoryLeavesBuiltIns) {
    EXPECT_FALSE(LoadProfileImage(dir.File("def.bin"), 0, 7, table, notifier));
    EXPECT_TRUE(IsBuiltIn(table, 0));
    table = Garbage();
    EXPECT_FALSE(LoadProfileImage(dir.Text(), 0, 7, table, notifier));
    EXPECT_TRUE(IsBuiltIn(table, 7));
}

TEST_F(LoaderTest, FullCardImageLoadsLikeProfileFile) {
    auto device = test::DevicePageRecords();
    ProfileTable fromProfileFile;
    ProfileTable fromCard;
    EXPECT_TRUE(Load(ImageWithRecords(device, 12)));
    fromProfileFile = table;
    auto card = ImageWithRecords(device, 18);
    std::fill(card.begin() + 10 * kSectorSize, card.end(), 0xEE);
    EXPECT_TRUE(Load(card));
    fromCard = table;
    EXPECT_EQ(fromCard, fromProfileFile);
}

}  // namespace
}  // namespace ostra
