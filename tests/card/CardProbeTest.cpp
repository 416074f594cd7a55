#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "card/CardProbe.h"
#include "card/OffsetPattern.h"
#include "card/WholeCardCheck.h"
#include "support/ByteSizes.h"
#include "support/CounterfeitDevice.h"
#include "support/SparseDevice.h"
#include "support/TempDir.h"

namespace ostra::test {

namespace {

using Past = CounterfeitDevice::Past;

constexpr std::uint64_t kRun = 0x5EED'0001'2345'6789;

// A cache of up to 32 MiB is allowed for here: the real disk stack's cards test up to 1 GiB.
constexpr std::uint64_t kLargestCacheHere = 32 * kMiB;

ProbeOptions Options(const TempDir& journals) {
    ProbeOptions options;
    options.run = kRun;
    options.journalFolder = journals.File("");
    options.largestCache = kLargestCacheHere;
    return options;
}

// What a used card holds where the probe writes: a file system's first sectors, and the first
// sector of every MiB up to a point and of the last ones.
void FillAsUsed(BlockDevice& device, std::uint64_t stores) {
    const std::uint32_t sector = device.SectorSize();
    std::vector<std::uint8_t> bytes(sector);
    auto put = [&](std::uint64_t at) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(at / sector * 31 + i * 7 + 1);
        }
        device.Write(at, bytes);
    };
    for (std::uint64_t at = 0; at < std::min(stores, 2 * kMiB); at += sector) {
        put(at);
    }
    for (std::uint64_t at = 0; at < stores && at < kGiB; at += kMiB) {
        put(at);
    }
    for (std::uint64_t back = 1; back <= 64 && back * kMiB <= stores; ++back) {
        put(stores - back * kMiB);
    }
    if (stores != 0) {
        put(stores - sector);
    }
}

struct FakeCase {
    const char* name;
    std::uint64_t announced;
    std::uint64_t real;
    Past past;
    CardFailure failure;
    std::size_t bufferSectors = 0;  // a buffer every write goes through
    std::size_t slotSectors = 0;    // a cache of what lands where nothing is stored
    bool slotAnswersAny = false;
    std::optional<std::uint64_t> wrapAt = std::nullopt;  // chained addresses
    // Past the real size, the card gives back the tags of an earlier check of this run number.
    std::optional<std::uint64_t> earlierRun = std::nullopt;
    std::uint64_t cacheBytes = 0;  // what the probe names
};

std::ostream& operator<<(std::ostream& out, const FakeCase& c) {
    return out << c.name;
}

class CounterfeitCards : public testing::TestWithParam<FakeCase> {};

// Each kind of fake is named with the size it really stores, to the sector, and with the cache
// it hides that behind, and keeps every byte it stores.
TEST_P(CounterfeitCards, AreFoundWithTheirRealSizeAndKeepTheirBytes) {
    const FakeCase& c = GetParam();
    CounterfeitDevice card(c.announced, c.real, c.past);
    card.cacheSectors = c.bufferSectors;
    card.slotSectors = c.slotSectors;
    card.slotAnswersAny = c.slotAnswersAny;
    card.wrapAt = c.wrapAt;
    card.earlierRun = c.earlierRun;
    FillAsUsed(card, c.real);
    const std::string before = card.Store().Digest();
    TempDir journals;

    const ProbeReport report = ProbeCard(card, Options(journals));

    EXPECT_EQ(report.verdict, ProbeVerdict::Counterfeit);
    EXPECT_EQ(report.failure, c.failure);
    EXPECT_EQ(report.announcedBytes, c.announced);
    EXPECT_EQ(report.usableBytes, c.real);
    EXPECT_EQ(report.firstBadOffset, c.real);
    EXPECT_EQ(report.cacheBytes, c.cacheBytes);
    EXPECT_TRUE(report.notRestored.empty());
    EXPECT_EQ(card.Store().Digest(), before);
    // The journal goes once the card is put back.
    EXPECT_TRUE(std::filesystem::is_empty(journals.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    Probe, CounterfeitCards,
    testing::Values(
        FakeCase{"WrapsAt96MiBOf1GiB", kGiB, 96 * kMiB, Past::Wraps, CardFailure::Wraps},
        FakeCase{"WrapsAtAPowerOfTwo", 64 * kGiB, 8 * kGiB, Past::Wraps, CardFailure::Wraps},
        FakeCase{"WrapsAt7_5GiBOf64GiB", 64 * kGiB, 7680 * kMiB, Past::Wraps, CardFailure::Wraps},
        FakeCase{"WrapsAtHalfAUnit", kGiB, 200 * kMiB + 512 * kKiB, Past::Wraps,
                 CardFailure::Wraps},
        // Stored, then lost, then wrapping onto the start: it stores up to the loss.
        FakeCase{.name = "ChainedAddresses",
                 .announced = 16 * kGiB,
                 .real = 2 * kGiB,
                 .past = Past::Wraps,
                 .failure = CardFailure::Lost,
                 .wrapAt = 4 * kGiB},
        FakeCase{.name = "ChainedAtOddSizes",
                 .announced = kGiB,
                 .real = 70 * kMiB + 1536,
                 .past = Past::Wraps,
                 .failure = CardFailure::Lost,
                 .wrapAt = 100 * kMiB + 512 * kKiB},
        FakeCase{"LosesPastAnOddSector", kGiB, 100 * kMiB + 3 * 512, Past::Lost, CardFailure::Lost},
        FakeCase{.name = "LosesPastItsBufferOf1MiB",
                 .announced = 4 * kGiB,
                 .real = 300 * kMiB + 64 * kKiB,
                 .past = Past::Lost,
                 .failure = CardFailure::Lost,
                 .bufferSectors = 2048,
                 .cacheBytes = kMiB},
        FakeCase{.name = "StoresAnEighthBehindABufferOfEveryWrite",
                 .announced = 64 * kGiB,
                 .real = 8 * kGiB,
                 .past = Past::Lost,
                 .failure = CardFailure::Lost,
                 .bufferSectors = 8 * kMiB / 512,
                 .cacheBytes = 8 * kMiB},
        FakeCase{.name = "StoresNothingBehindABuffer",
                 .announced = 64 * kGiB,
                 .real = 0,
                 .past = Past::Lost,
                 .failure = CardFailure::Lost,
                 .bufferSectors = 16 * kMiB / 512,
                 .cacheBytes = 16 * kMiB},
        FakeCase{.name = "CachesWhatLandsPastItsSizeForEachBlock",
                 .announced = 62 * kGiB + 512 * kMiB,
                 .real = 7248 * kMiB + 12 * kKiB,
                 .past = Past::Lost,
                 .failure = CardFailure::Lost,
                 .slotSectors = 24 * kMiB / 512,
                 .cacheBytes = 24 * kMiB},
        FakeCase{.name = "CachesWhatLandsPastItsSizeAnsweringForAnyBlock",
                 .announced = 62 * kGiB + 512 * kMiB,
                 .real = 7248 * kMiB + 12 * kKiB,
                 .past = Past::Lost,
                 .failure = CardFailure::Lost,
                 .slotSectors = 24 * kMiB / 512,
                 .slotAnswersAny = true,
                 .cacheBytes = 24 * kMiB},
        FakeCase{"FailsPastItsEnd", 32 * kGiB, 3 * kGiB + 4096, Past::Fails, CardFailure::IoError},
        FakeCase{"SmallCardInSmallUnits", 16 * kMiB, 5 * kMiB + 1024, Past::Lost,
                 CardFailure::Lost},
        // All but its last sectors: the recorder's last recording would go.
        FakeCase{"LosesOnlyItsLast4KiB", 32 * kGiB, 32 * kGiB - 4 * kKiB, Past::Lost,
                 CardFailure::Lost},
        FakeCase{"RefusesWritesPastItsEnd", 8 * kGiB, 2 * kGiB, Past::RefusesWrites,
                 CardFailure::IoError},
        FakeCase{"FailsOnlyAtItsLastSector", kGiB, kGiB - 512, Past::Fails, CardFailure::IoError},
        // What an earlier check left where nothing is stored is not this check's own.
        FakeCase{.name = "HoldsAnEarlierChecksTags",
                 .announced = kGiB,
                 .real = 100 * kMiB,
                 .past = Past::Lost,
                 .failure = CardFailure::Lost,
                 .earlierRun = kRun ^ 0xFF},
        FakeCase{.name = "HoldsAnEarlierChecksTagsOfASmallCard",
                 .announced = 16 * kMiB,
                 .real = 5 * kMiB,
                 .past = Past::Lost,
                 .failure = CardFailure::Lost,
                 .earlierRun = kRun + 1}),
    testing::PrintToStringParamName());

// A card that stores what it announces passes, with every byte as it was, whatever its size.
TEST(CardProbe, AGenuineCardPassesUnchanged) {
    TempDir journals;
    for (const std::uint64_t size : {16 * kMiB, kGiB, 64 * kGiB + 5 * 512}) {
        SCOPED_TRACE(size);
        SparseDevice card(size);
        FillAsUsed(card, size);
        const std::string before = card.Digest();
        std::uint64_t lastDone = 0;
        std::uint64_t lastTotal = 0;
        ProbeProgress progress;
        progress.advanced = [&](std::uint64_t done, std::uint64_t total, std::optional<double>) {
            EXPECT_LE(done, total);
            lastDone = done;
            lastTotal = total;
        };
        const ProbeReport report = ProbeCard(card, Options(journals), progress);
        EXPECT_EQ(report.verdict, ProbeVerdict::Genuine);
        EXPECT_EQ(report.failure, CardFailure::None);
        EXPECT_EQ(report.usableBytes, size);
        EXPECT_FALSE(report.firstBadOffset);
        EXPECT_EQ(card.Digest(), before);
        EXPECT_EQ(lastDone, lastTotal);
        EXPECT_TRUE(std::filesystem::is_empty(journals.Path()));
    }
    // A buffer of every write proves nothing either way on a card that stores all it is given.
    CounterfeitDevice buffered(8 * kGiB, 8 * kGiB, Past::Lost);
    buffered.cacheSectors = 16 * kMiB / 512;
    FillAsUsed(buffered, 8 * kGiB);
    const std::string before = buffered.Store().Digest();
    const ProbeReport report = ProbeCard(buffered, Options(journals));
    EXPECT_EQ(report.verdict, ProbeVerdict::Genuine);
    EXPECT_EQ(report.usableBytes, 8 * kGiB);
    EXPECT_EQ(buffered.Store().Digest(), before);
}

// A worn card that fails a stretch in its middle (one the probe's places reach: it samples),
// and works past it, is damaged there; one that stops the probe keeps every byte.
TEST(CardProbe, DamagedAndStoppedCards) {
    TempDir journals;
    CounterfeitDevice worn(kGiB, kGiB, Past::Fails);
    worn.failing = {{320 * kMiB, 330 * kMiB}};
    FillAsUsed(worn, 200 * kMiB);
    const std::string before = worn.Store().Digest();
    const ProbeReport damaged = ProbeCard(worn, Options(journals));
    EXPECT_EQ(damaged.verdict, ProbeVerdict::Damaged);
    EXPECT_EQ(damaged.failure, CardFailure::IoError);
    EXPECT_EQ(damaged.firstBadOffset, 320 * kMiB);
    EXPECT_EQ(damaged.errorText, "Input/output error");
    EXPECT_EQ(worn.Store().Digest(), before);

    // Stopped at the start, in the cache's measurement, while it narrows down.
    int asks = 0;
    {
        CounterfeitDevice fake(kGiB, 96 * kMiB, Past::Wraps);
        ProbeProgress counting;
        counting.stop = [&] { return ++asks < 0; };
        ProbeCard(fake, Options(journals), counting);
    }
    for (const int stopAt : {1, asks / 3, asks * 2 / 3, asks - 1}) {
        SCOPED_TRACE(stopAt);
        CounterfeitDevice fake(kGiB, 96 * kMiB, Past::Wraps);
        FillAsUsed(fake, 96 * kMiB);
        const std::string kept = fake.Store().Digest();
        int asked = 0;
        ProbeProgress progress;
        progress.stop = [&] { return ++asked >= stopAt; };
        const ProbeReport stopped = ProbeCard(fake, Options(journals), progress);
        EXPECT_EQ(stopped.verdict, ProbeVerdict::Stopped);
        EXPECT_EQ(fake.Store().Digest(), kept);
        EXPECT_TRUE(std::filesystem::is_empty(journals.Path()));
    }
}

// A card pulled out in the middle of the probe cannot be put back: the report and its words
// say so, whatever the verdict, so that the user knows the card lost data.
TEST(CardProbe, ACardPulledOutSaysWhatWasNotPutBack) {
    TempDir journals;
    for (const int pulledAfter : {1, 10, 60}) {
        SCOPED_TRACE(pulledAfter);
        CounterfeitDevice card(kGiB, kGiB, Past::Fails);
        FillAsUsed(card, kGiB);
        card.PullOutAfter(pulledAfter);
        const ProbeReport report = ProbeCard(card, Options(journals));
        EXPECT_NE(report.verdict, ProbeVerdict::Genuine);
        EXPECT_FALSE(report.notRestored.empty());
        EXPECT_NE(ProbeVerdictText(report).English().find(
                      "of the places the check wrote could not be put back as they were."),
                  std::string::npos)
            << ProbeVerdictText(report).English();
    }
}

// Sectors that say where they belong: a sector of this run for another offset is told from
// one of another run, one cut short and one changed by a bit.
TEST(OffsetPattern, TellsOwnMovedAndForeignSectors) {
    std::vector<std::uint8_t> sector(512);
    FillPatternSector(sector, 4096, kRun);
    EXPECT_EQ(ReadPatternSector(sector, 4096, kRun).finding, SectorFinding::Own);
    const PatternRead moved = ReadPatternSector(sector, 8192, kRun);
    EXPECT_EQ(moved.finding, SectorFinding::Moved);
    EXPECT_EQ(moved.writtenFor, 4096u);
    EXPECT_EQ(ReadPatternSector(sector, 4096, kRun + 1).finding, SectorFinding::Foreign);
    // Each check draws its own run number, so that an earlier one's tags are foreign.
    EXPECT_NE(FreshPatternRun(), FreshPatternRun());
    sector[300] ^= 0x04;
    EXPECT_EQ(ReadPatternSector(sector, 4096, kRun).finding, SectorFinding::Foreign);
    sector[300] ^= 0x04;
    std::vector<std::uint8_t> other(512);
    FillPatternSector(other, 4096 + 512, kRun);
    std::copy(other.begin() + 256, other.end(), sector.begin() + 256);
    EXPECT_EQ(ReadPatternSector(sector, 4096, kRun).finding, SectorFinding::Foreign);
}

}  // namespace

}  // namespace ostra::test
