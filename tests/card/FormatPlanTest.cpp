#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "card/FormatPlan.h"
#include "support/ByteSizes.h"

namespace ostra::test {

namespace {

using Fs = FileSystemKind;
using Choice = FileSystemChoice;

// One card and the layout it must get. Sectors are the card's; the partition's fields count
// from its start.
struct PlanCase {
    const char* name;
    std::uint64_t bytes;
    std::uint32_t sectorSize;
    Choice choice;
    Fs kind;
    std::uint8_t partitionType;
    std::uint32_t clusterBytes;
    std::uint32_t boundaryBytes;
    std::uint32_t partitionStart;
    std::uint32_t fatStart;
    std::uint32_t fatSectors;
    std::uint32_t dataStart;
    std::uint32_t clusterCount;
};

std::ostream& operator<<(std::ostream& out, const PlanCase& c) {
    return out << c.name;
}

// Both sides of every line of the SD rules' table, the file systems chosen against it, and
// sectors of 4096 bytes.
const PlanCase kPlans[] = {
    {"Sd62MiB_Fat12", 62 * kMiB, 512, Choice::Auto, Fs::Fat12, 0x01, 16384, 16384, 39, 1, 12, 57,
     3965},
    // Too many clusters for FAT12 and too few for FAT16, once both keep clear of the line
    // between them: FAT12, its count held back and its partition ending with its last cluster.
    {"Sd64MiB_Fat12HeldBack", 64 * kMiB, 512, Choice::Auto, Fs::Fat12, 0x01, 16384, 16384, 39, 1,
     12, 57, 4068},
    {"Sd128MiB_Fat16", 128 * kMiB, 512, Choice::Auto, Fs::Fat16, 0x06, 16384, 32768, 95, 1, 32, 97,
     8186},
    {"Sd1GiB", kGiB, 512, Choice::Auto, Fs::Fat16, 0x06, 16384, 65536, 223, 1, 256, 545, 65508},
    {"Sd2GiB_LargestStandardCapacity", 2 * kGiB, 512, Choice::Auto, Fs::Fat16, 0x06, 32768, 65536,
     223, 1, 256, 545, 65508},
    {"Sd2GiBAndAMiB_Fat32", 2 * kGiB + kMiB, 512, Choice::Auto, Fs::Fat32, 0x0B, 16384, 4 * kMiB,
     8192, 6150, 1021, 8192, 130624},
    {"Sd4GiB", 4 * kGiB, 512, Choice::Auto, Fs::Fat32, 0x0B, 32768, 4 * kMiB, 8192, 6146, 1023,
     8192, 130816},
    {"Sd31_9GB_PastTheCylinders", 31'900'000'000, 512, Choice::Auto, Fs::Fat32, 0x0C, 32768,
     4 * kMiB, 8192, 1178, 7603, 16384, 973126},
    {"Sdhc32GBCard", 31'914'983'424, 512, Choice::Auto, Fs::Fat32, 0x0C, 32768, 4 * kMiB, 8192,
     1170, 7607, 16384, 973584},
    {"Sd32GiB_LargestHighCapacity", 32 * kGiB, 512, Choice::Auto, Fs::Fat32, 0x0C, 32768, 4 * kMiB,
     8192, 8198, 8189, 24576, 1048064},
    {"Sd32GiBAndAMiB_Exfat", 32 * kGiB + kMiB, 512, Choice::Auto, Fs::Exfat, 0x07, 128 * 1024,
     16 * kMiB, 32768, 16384, 2047, 32768, 261896},
    {"Sd128GiB", 128 * kGiB, 512, Choice::Auto, Fs::Exfat, 0x07, 128 * 1024, 16 * kMiB, 32768,
     16384, 8191, 32768, 1048320},
    {"Sd128GiBAndAMiB", 128 * kGiB + kMiB, 512, Choice::Auto, Fs::Exfat, 0x07, 256 * 1024,
     32 * kMiB, 65536, 32768, 4095, 65536, 524036},
    {"Sd200GiB", 200 * kGiB, 512, Choice::Auto, Fs::Exfat, 0x07, 256 * 1024, 32 * kMiB, 65536,
     32768, 6399, 65536, 818944},
    {"Sd2TiB_Largest", 2048 * kGiB, 512, Choice::Auto, Fs::Exfat, 0x07, 512 * 1024, 64 * kMiB,
     131072, 65536, 32767, 131072, 4194048},
    // FAT32 chosen: clusters of one sector where larger ones are too few, of 32 KiB where the
    // FAT stays small, of 64 KiB where it would not; a boundary past the 16-bit count of
    // reserved sectors is padded in the FATs instead.
    {"Fat32On62MiB", 62 * kMiB, 512, Choice::Fat32, Fs::Fat32, 0x0B, 512, 16384, 32, 62, 977, 2016,
     124928},
    {"Fat32On64GiB", 64 * kGiB, 512, Choice::Fat32, Fs::Fat32, 0x0C, 32768, 16 * kMiB, 32768, 32790,
     16373, 65536, 2095616},
    {"Fat32On200GiB", 200 * kGiB, 512, Choice::Fat32, Fs::Fat32, 0x0C, 65536, 32 * kMiB, 65536,
     14350, 25593, 65536, 3275776},
    {"Fat32On2TiB", 2048 * kGiB, 512, Choice::Fat32, Fs::Fat32, 0x0C, 65536, 64 * kMiB, 131072, 32,
     327664, 655360, 33548288},
    {"ExfatOn1GiB", kGiB, 512, Choice::Exfat, Fs::Exfat, 0x07, 16384, 65536, 128, 64, 512, 640,
     65512},
    {"ExfatOn4GiB", 4 * kGiB, 512, Choice::Exfat, Fs::Exfat, 0x07, 32768, 4 * kMiB, 8192, 4096,
     1023, 8192, 130816},
    {"Sectors4096_1GiB", kGiB, 4096, Choice::Auto, Fs::Fat16, 0x06, 16384, 65536, 27, 1, 32, 69,
     65508},
    {"Sectors4096_4GiB", 4 * kGiB, 4096, Choice::Auto, Fs::Fat32, 0x0B, 32768, 4 * kMiB, 1024, 768,
     128, 1024, 130816},
    {"Sectors4096_64GiB", 64 * kGiB, 4096, Choice::Auto, Fs::Exfat, 0x07, 128 * 1024, 16 * kMiB,
     4096, 2048, 512, 4096, 524032},
};

class FormatPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FormatPlanTest, LaysOutTheCardAsTheRulesHaveIt) {
    const PlanCase& c = GetParam();
    const FormatPlan plan = PlanFormat(c.bytes, c.sectorSize, c.choice);
    EXPECT_EQ(FileSystemName(plan.kind), std::string(FileSystemName(c.kind)));
    EXPECT_EQ(plan.partitionType, c.partitionType);
    EXPECT_EQ(plan.sectorsPerCluster * c.sectorSize, c.clusterBytes);
    EXPECT_EQ(std::uint64_t{plan.boundarySectors} * c.sectorSize, c.boundaryBytes);
    EXPECT_EQ(plan.partitionStart, c.partitionStart);
    EXPECT_EQ(plan.fatStart, c.fatStart);
    EXPECT_EQ(plan.fatSectors, c.fatSectors);
    EXPECT_EQ(plan.dataStart, c.dataStart);
    EXPECT_EQ(plan.clusterCount, c.clusterCount);
}

// What holds of every layout, whatever its numbers.
TEST_P(FormatPlanTest, KeepsTheFileSystemsOwnRules) {
    const PlanCase& c = GetParam();
    const FormatPlan plan = PlanFormat(c.bytes, c.sectorSize, c.choice);
    const std::uint64_t firstCluster = std::uint64_t{plan.partitionStart} + plan.dataStart;
    EXPECT_EQ(firstCluster % plan.boundarySectors, 0u) << "the first cluster on a boundary";
    if (plan.kind == Fs::Fat32 || plan.kind == Fs::Exfat) {
        EXPECT_EQ(plan.partitionStart % plan.boundarySectors, 0u) << "the partition on one";
    } else {
        EXPECT_GE(plan.partitionStart, plan.boundarySectors) << "a boundary unit before it";
    }
    EXPECT_LE(std::uint64_t{plan.partitionStart} + plan.partitionSectors, plan.cardSectors);
    // The clusters fill the volume, with less than one cluster left over at its end.
    EXPECT_EQ((plan.partitionSectors - plan.dataStart) / plan.sectorsPerCluster, plan.clusterCount);

    const std::uint32_t bits = plan.kind == Fs::Fat12 ? 12 : plan.kind == Fs::Fat16 ? 16 : 32;
    EXPECT_GE(std::uint64_t{plan.fatSectors} * plan.sectorSize * 8 / bits,
              std::uint64_t{plan.clusterCount} + 2)
        << "an entry for every cluster";
    EXPECT_LE(plan.fatStart + std::uint64_t{plan.fatCount} * plan.fatSectors + plan.rootDirSectors,
              plan.dataStart);
    switch (plan.kind) {
        // Clear by 16 of the lines at 4085 and 65525 clusters that tell the kinds apart.
        case Fs::Fat12:
            EXPECT_LE(plan.clusterCount, 4085u - 17);
            break;
        case Fs::Fat16:
            EXPECT_GE(plan.clusterCount, 4085u + 16);
            EXPECT_LE(plan.clusterCount, 65525u - 17);
            break;
        case Fs::Fat32:
            EXPECT_GE(plan.clusterCount, 65525u + 16);
            EXPECT_GE(plan.fatStart, 32u) << "room for the boot sectors and their copies";
            EXPECT_LE(plan.fatStart, 0xFFFFu);
            EXPECT_LE(plan.sectorsPerCluster, 128u);
            break;
        case Fs::Exfat:
            EXPECT_GE(plan.fatStart, 24u) << "after both boot regions";
            EXPECT_EQ(plan.fatCount, 1u);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, FormatPlanTest, ::testing::ValuesIn(kPlans),
                         [](const auto& info) { return std::string(info.param.name); });

// Cards no layout fits, each refused with the reason in its words.
struct RefusalCase {
    const char* name;
    std::uint64_t bytes;
    std::uint32_t sectorSize;
    Choice choice;
    const char* reason;
};

const RefusalCase kRefusals[] = {
    {"Fat32On16MiB", 16 * kMiB, 512, Choice::Fat32,
     "A card of 16 MiB is too small for FAT32: FAT32 needs at least 65541 clusters"},
    {"ExfatOn1MiB", kMiB, 512, Choice::Exfat,
     "A card of 1 MiB is too small for exFAT: an exFAT volume takes at least 1 MiB"},
    {"FatOn16KiB", 16 * kKiB, 512, Choice::Auto, "A card of 16 KiB is too small for FAT"},
    {"PastTwoTiB", 2048 * kGiB + kMiB, 512, Choice::Auto,
     "A card of 2199024304128 bytes (2.0 TiB) is too large to format here: cards of up to 2 TiB"},
    {"SectorsOf1000Bytes", 4 * kGiB, 1000, Choice::Auto,
     "The card's sectors of 1000 bytes cannot be formatted"},
    {"SectorsOf8KiB", 4 * kGiB, 8192, Choice::Exfat,
     "The card's sectors of 8192 bytes cannot be formatted"},
};

class FormatRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FormatRefusalTest, SaysWhy) {
    const RefusalCase& c = GetParam();
    try {
        PlanFormat(c.bytes, c.sectorSize, c.choice);
        FAIL() << "planned";
    } catch (const FormatRefused& refused) {
        EXPECT_EQ(std::string(refused.what()).rfind(c.reason, 0), 0u) << refused.what();
        // The window says it in the user's language: the pattern is filed for translation.
        EXPECT_TRUE(refused.Said().IsTranslated());
    }
}

// Whole units without a decimal, others to a tenth; bytes below a KiB as they are.
TEST(DescribeBytesTest, SaysTheLargestWholeUnit) {
    const struct {
        std::uint64_t bytes;
        const char* said;
    } cases[] = {
        {0, "0 bytes"},         {1023, "1023 bytes"},
        {kKiB, "1 KiB"},        {kKiB + kKiB / 2, "1.5 KiB"},
        {64 * kMiB, "64 MiB"},  {31 * kGiB + 900 * kMiB, "31.9 GiB"},
        {2048 * kGiB, "2 TiB"}, {4096 * 1024 * kGiB, "4096 TiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Phrase said = DescribeBytes(c.bytes);
        EXPECT_EQ(said.English(), c.said);
        EXPECT_TRUE(said.IsTranslated());
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, FormatRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace ostra::test
