#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "card/CardFormat.h"
#include "common/LittleEndian.h"
#include "support/ByteSizes.h"
#include "support/SparseDevice.h"
#include "system/IoError.h"

namespace ostra::test {

namespace {

constexpr std::uint64_t kSector = 512;

FormatOptions Options(const std::string& label, FileSystemChoice choice = FileSystemChoice::Auto) {
    FormatOptions options;
    options.fileSystem = choice;
    options.label = label;
    options.serial = 0x1A2B3C4D;
    options.stamp = {2024, 5, 6, 7, 8, 10};
    return options;
}

std::vector<std::uint8_t> Junk(std::size_t size) {
    std::vector<std::uint8_t> junk(size);
    for (std::size_t i = 0; i < size; ++i) {
        junk[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return junk;
}

// Everything on the card after a format, pinned as the digest of its non-zero sectors: the
// partition table, the boot sectors and their copies, the FATs' heads, the root directory and,
// on exFAT, the bitmap and the up-case table. A change to any byte of them changes the digest;
// the other tests here say which field went wrong.
struct GoldenCase {
    const char* name;
    std::uint64_t bytes;
    std::uint32_t sectorSize;
    FileSystemChoice choice;
    const char* label;
    const char* digest;
};

std::ostream& operator<<(std::ostream& out, const GoldenCase& c) {
    return out << c.name;
}

const GoldenCase kGolden[] = {
    {"Fat12_62MiB", 62 * kMiB, 512, FileSystemChoice::Auto, "rec 62",
     "e5d3a7e2e8a6fb8695d1e7bdfc3e36cc4b6138d64d741afba2990d5956420d15"},
    {"Fat16_1GiB", kGiB, 512, FileSystemChoice::Auto, "RECORDER",
     "f47590aed4e3f51d918a81dc1490f16ed4a8b005b8901f3ed5351f7e5359eebc"},
    {"Fat32_4GiB", 4 * kGiB, 512, FileSystemChoice::Auto, "CARD4G",
     "2cbfb6401d9ce4f8997ba3dc3ed3cd52a5b4a1fce103cbb869d4c4b15716b681"},
    {"Fat32_200GiB", 200 * kGiB, 512, FileSystemChoice::Fat32, "",
     "1b26735ac3122529fb75fef82448c6c7fd05642dc31eb9eb24a3319821293f7e"},
    {"Exfat_64GiB", 64 * kGiB, 512, FileSystemChoice::Auto, "Запись 7",
     "2a0d403095276c6e0f4be5dfb31ce7cf73079af6b2830d1bae7bf3adca5001ae"},
    {"Exfat_4GiB_Sectors4096", 4 * kGiB, 4096, FileSystemChoice::Exfat, "",
     "eb30203b6fe6e4094c52c7689f53658793228a88d0115ec4a48ccdcfc2a1ec31"},
};

class FormatGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(FormatGoldenTest, WritesTheStructuresByteForByte) {
    const GoldenCase& c = GetParam();
    SparseDevice card(c.bytes, c.sectorSize);
    FormatCard(card, Options(c.label, c.choice));
    EXPECT_EQ(card.Digest(), c.digest);
}

INSTANTIATE_TEST_SUITE_P(Cards, FormatGoldenTest, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = from; i < to; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// One card's partition entry and FAT32 boot sector, read out field by field: the entry's
// cylinder-head-sector addresses in 255 heads of 63 sectors (8192 is head 130, sector 3; the
// last sector cylinder 522, head 42, sector 32), type 0x0B, start 8192, 8380416 sectors; the
// boot sector's 512-byte sectors, 64 a cluster, 6146 reserved, 2 FATs of 1023 sectors, the
// geometry, 8192 hidden sectors, root cluster 2, FSInfo in 1, the backup in 6, the serial,
// the label and a halt where the code goes.
TEST(CardFormatTest, Fat32PartitionEntryAndBootSectorByteForByte) {
    SparseDevice card(4 * kGiB);
    FormatCard(card, Options("CARD4G"));
    const std::vector<std::uint8_t> mbr = card.Bytes(0, 512);
    EXPECT_EQ(Hex(mbr, 446, 462), "008203000b2aa00a0020000000e07f00");
    const std::vector<std::uint8_t> boot = card.Bytes(std::uint64_t{8192} * 512, 512);
    EXPECT_EQ(Hex(boot, 0, 96),
              "eb58904d5357494e342e3100024002180200000000f800003f00ff0000200000"
              "00e07f00ff030000000000000200000001000600000000000000000000000000"
              "8000294d3c2b1a43415244344720202020204641543332202020f4ebfd000000");
}

// The partition table and each file system's boot sector say what the plan says.
TEST(CardFormatTest, PartitionEntryAndBootSectorsFollowThePlan) {
    for (const GoldenCase& c : kGolden) {
        SCOPED_TRACE(c.name);
        SparseDevice card(c.bytes, c.sectorSize);
        const FormatPlan plan = FormatCard(card, Options(c.label, c.choice)).plan;
        const std::vector<std::uint8_t> mbr = card.Bytes(0, c.sectorSize);
        EXPECT_EQ(mbr[510], 0x55);
        EXPECT_EQ(mbr[511], 0xAA);
        EXPECT_EQ(ReadLe32(&mbr[440]), 0x1A2B3C4Du) << "the disk signature";
        EXPECT_EQ(mbr[446], 0x00) << "not the drive to start from";
        EXPECT_EQ(mbr[450], plan.partitionType);
        EXPECT_EQ(ReadLe32(&mbr[454]), plan.partitionStart);
        EXPECT_EQ(ReadLe32(&mbr[458]), plan.partitionSectors);
        EXPECT_TRUE(std::all_of(mbr.begin() + 462, mbr.begin() + 510, [](std::uint8_t b) {
            return b == 0;
        })) << "one partition only";

        const std::uint64_t volume = std::uint64_t{plan.partitionStart} * c.sectorSize;
        const std::vector<std::uint8_t> boot = card.Bytes(volume, c.sectorSize);
        EXPECT_EQ(boot[510], 0x55);
        EXPECT_EQ(boot[511], 0xAA);
        if (plan.kind == FileSystemKind::Exfat) {
            EXPECT_EQ(std::string(boot.begin() + 3, boot.begin() + 11), "EXFAT   ");
            EXPECT_EQ(ReadLe64(&boot[64]), plan.partitionStart);
            EXPECT_EQ(ReadLe64(&boot[72]), plan.partitionSectors);
            EXPECT_EQ(ReadLe32(&boot[80]), plan.fatStart);
            EXPECT_EQ(ReadLe32(&boot[84]), plan.fatSectors);
            EXPECT_EQ(ReadLe32(&boot[88]), plan.dataStart);
            EXPECT_EQ(ReadLe32(&boot[92]), plan.clusterCount);
            EXPECT_EQ(ReadLe32(&boot[100]), 0x1A2B3C4Du);
            EXPECT_EQ(1u << boot[108], c.sectorSize);
            EXPECT_EQ(1u << boot[109], plan.sectorsPerCluster);
            const std::size_t region = 12 * std::size_t{c.sectorSize};
            EXPECT_EQ(card.Bytes(volume, region), card.Bytes(volume + region, region))
                << "the backup boot region is the main one";
        } else {
            EXPECT_EQ(ReadLe16(&boot[11]), c.sectorSize);
            EXPECT_EQ(boot[13], plan.sectorsPerCluster);
            EXPECT_EQ(ReadLe16(&boot[14]), plan.fatStart);
            EXPECT_EQ(boot[16], 2);
            EXPECT_EQ(ReadLe32(&boot[28]), plan.partitionStart) << "the hidden sectors";
            const std::uint32_t total =
                ReadLe16(&boot[19]) != 0 ? ReadLe16(&boot[19]) : ReadLe32(&boot[32]);
            EXPECT_EQ(total, plan.partitionSectors);
            const bool fat32 = plan.kind == FileSystemKind::Fat32;
            EXPECT_EQ(fat32 ? ReadLe32(&boot[36]) : ReadLe16(&boot[22]), plan.fatSectors);
            const std::size_t extended = fat32 ? 64 : 36;
            EXPECT_EQ(ReadLe32(&boot[extended + 3]), 0x1A2B3C4Du);
            if (fat32) {
                EXPECT_EQ(card.Bytes(volume + 6 * std::uint64_t{c.sectorSize}, c.sectorSize), boot)
                    << "the backup boot sector";
                const std::vector<std::uint8_t> info =
                    card.Bytes(volume + c.sectorSize, c.sectorSize);
                EXPECT_EQ(ReadLe32(&info[0]), 0x41615252u);
                EXPECT_EQ(ReadLe32(&info[488]), plan.clusterCount - 1) << "all free but the root";
            }
        }
    }
}

// The label in the root directory, beside the boot sector's copy on FAT, with its stamp.
TEST(CardFormatTest, RootDirectoryHoldsTheLabel) {
    {
        SparseDevice card(4 * kGiB);
        const FormatPlan plan = FormatCard(card, Options("card 4")).plan;
        const std::uint64_t volume = std::uint64_t{plan.partitionStart} * 512;
        const std::vector<std::uint8_t> boot = card.Bytes(volume, 512);
        EXPECT_EQ(std::string(boot.begin() + 71, boot.begin() + 82), "CARD 4     ");
        const std::vector<std::uint8_t> root =
            card.Bytes(volume + std::uint64_t{plan.dataStart} * 512, 512);
        EXPECT_EQ(std::string(root.begin(), root.begin() + 11), "CARD 4     ");
        EXPECT_EQ(root[11], 0x08) << "the volume label attribute";
        EXPECT_EQ(ReadLe16(&root[24]), (2024 - 1980) << 9 | 5 << 5 | 6);
        EXPECT_EQ(ReadLe16(&root[22]), 7 << 11 | 8 << 5 | 5);
        EXPECT_EQ(root[32], 0) << "nothing after it";
    }
    {
        SparseDevice card(2 * kMiB);
        const FormatPlan plan = FormatCard(card, Options("")).plan;
        const std::vector<std::uint8_t> boot =
            card.Bytes(std::uint64_t{plan.partitionStart} * 512, 512);
        EXPECT_EQ(std::string(boot.begin() + 43, boot.begin() + 54), "NO NAME    ");
        EXPECT_EQ(std::string(boot.begin() + 54, boot.begin() + 62), "FAT12   ");
        const std::uint64_t root = plan.partitionStart + plan.fatStart + 2 * plan.fatSectors;
        EXPECT_EQ(card.Bytes(root * 512, 512), std::vector<std::uint8_t>(512, 0));
    }
    {
        SparseDevice card(64 * kGiB);
        const FormatPlan plan = FormatCard(card, Options("Rec")).plan;
        const std::uint64_t heap = (std::uint64_t{plan.partitionStart} + plan.dataStart) * 512;
        const std::vector<std::uint8_t> boot = card.Bytes(plan.partitionStart * 512ull, 512);
        const std::uint32_t rootCluster = ReadLe32(&boot[96]);
        const std::vector<std::uint8_t> root =
            card.Bytes(heap + (rootCluster - 2) * std::uint64_t{plan.sectorsPerCluster} * 512, 512);
        EXPECT_EQ(root[0], 0x83);
        EXPECT_EQ(root[1], 3);
        EXPECT_EQ(ReadLe16(&root[2]), u'R');
        EXPECT_EQ(ReadLe16(&root[6]), u'c');
        EXPECT_EQ(root[32], 0x81) << "the allocation bitmap";
        EXPECT_EQ(root[64], 0x82) << "the up-case table";
    }
}

// An erase leaves the card holding what a quick format writes on a blank card, and nothing of
// what was there; a quick format clears the old partition tables and system areas but leaves
// the clusters' old contents.
TEST(CardFormatTest, EraseLeavesNothingButTheStructures) {
    const std::uint64_t size = 64 * kMiB;
    SparseDevice blank(size);
    FormatCard(blank, Options("REC"));

    const std::vector<std::uint64_t> junkAt = {
        0, 512, 40 * kSector, 8 * kMiB, size - 33 * kSector, size - 4096};
    auto junked = [&] {
        auto card = std::make_unique<SparseDevice>(size);
        for (const std::uint64_t at : junkAt) {
            card->Write(at, Junk(4096));
        }
        return card;
    };
    auto erased = junked();
    FormatOptions erase = Options("REC");
    erase.erase = true;
    std::vector<std::uint64_t> seen;
    FormatProgress progress;
    progress.erased = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, size);
        seen.push_back(done);
    };
    const FormatOutcome outcome = FormatCard(*erased, erase, progress);
    EXPECT_FALSE(outcome.eraseStopped);
    EXPECT_EQ(outcome.erasedBytes, size);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), size);
    EXPECT_EQ(erased->Digest(), blank.Digest());

    auto quick = junked();
    FormatCard(*quick, Options("REC"));
    EXPECT_NE(quick->Digest(), blank.Digest());
    for (const auto& [number, contents] : blank.Sectors()) {
        EXPECT_EQ(quick->Bytes(number * 512, 512), contents) << "sector " << number;
    }
    EXPECT_EQ(quick->Bytes(512, 512), std::vector<std::uint8_t>(512, 0))
        << "an old GUID partition table's header";
    EXPECT_EQ(quick->Bytes(size - 512, 512), std::vector<std::uint8_t>(512, 0))
        << "and its copy at the end";
    EXPECT_EQ(quick->Bytes(8 * kMiB, 4096), Junk(4096)) << "a cluster's old contents";
}

TEST(CardFormatTest, AStoppedEraseStillLeavesAFormattedCard) {
    SparseDevice card(64 * kMiB);
    card.Write(32 * kMiB, Junk(4096));
    FormatOptions options = Options("REC");
    options.erase = true;
    int asked = 0;
    FormatProgress progress;
    progress.stop = [&] { return ++asked > 3; };
    const FormatOutcome outcome = FormatCard(card, options, progress);
    EXPECT_TRUE(outcome.eraseStopped);
    EXPECT_EQ(outcome.erasedBytes, 3 * kMiB);
    EXPECT_EQ(card.Bytes(32 * kMiB, 4096), Junk(4096)) << "not reached by the erase";

    SparseDevice blank(64 * kMiB);
    FormatCard(blank, Options("REC"));
    for (const auto& [number, contents] : blank.Sectors()) {
        EXPECT_EQ(card.Bytes(number * 512, 512), contents) << "sector " << number;
    }
}

// The table is written last, after the file system has been flushed to the card: a card pulled
// out before then has no table at all, rather than one that points at half a volume.
TEST(CardFormatTest, WritesThePartitionTableLast) {
    SparseDevice card(4 * kGiB);
    card.Write(0, Junk(512));
    FormatCard(card, Options("REC"));
    ASSERT_FALSE(card.writes.empty());
    EXPECT_EQ(card.writes.front().first, 0u) << "the old table is cleared first";
    EXPECT_EQ(card.writes.back(), std::make_pair(std::uint64_t{0}, std::uint64_t{512}));
    EXPECT_EQ(card.flushes, 2);

    SparseDevice pulled(4 * kGiB);
    pulled.Write(0, Junk(512));
    const FormatPlan plan = PlanCardFormat(pulled, Options("REC"));
    pulled.failWriteAt = (std::uint64_t{plan.partitionStart} + plan.fatStart) * 512;
    try {
        FormatCard(pulled, Options("REC"));
        FAIL() << "formatted";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), "/dev/test-card");
        EXPECT_EQ(error.Reason(), "No such device");
    }
    EXPECT_EQ(pulled.Bytes(0, 512), std::vector<std::uint8_t>(512, 0));
}

// A format that cannot be is refused before the card is touched.
TEST(CardFormatTest, RefusesBeforeWritingAnything) {
    struct Refusal {
        std::uint64_t bytes;
        FileSystemChoice choice;
        const char* label;
    };
    const Refusal refusals[] = {
        {4 * kGiB, FileSystemChoice::Auto, "rec.01"},
        {64 * kGiB, FileSystemChoice::Auto, "a:b"},
        {64 * kGiB, FileSystemChoice::Fat32, "Запись"},
        {16 * kMiB, FileSystemChoice::Fat32, "REC"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.label);
        SparseDevice card(r.bytes);
        FormatOptions options = Options(r.label, r.choice);
        options.erase = true;
        EXPECT_THROW(FormatCard(card, options), FormatRefused);
        EXPECT_TRUE(card.writes.empty());
    }
}

}  // namespace

}  // namespace ostra::test
