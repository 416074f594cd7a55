#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "card/CardProbe.h"
#include "card/OffsetPattern.h"
#include "card/WholeCardCheck.h"
#include "support/ByteSizes.h"
#include "support/CounterfeitDevice.h"
#include "support/SparseDevice.h"

namespace ostra::test {

namespace {

using Past = CounterfeitDevice::Past;

constexpr std::uint64_t kRun = 0x5EED'0001'2345'6789;

ProbeOptions Options() {
    ProbeOptions options;
    options.run = kRun;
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
    put(stores - sector);
}

struct FakeCase {
    const char* name;
    std::uint64_t announced;
    std::uint64_t real;
    Past past;
    std::size_t cacheSectors;
    CardFailure failure;
    // Past the real size, the card gives back the tags of an earlier check of this run number.
    std::optional<std::uint64_t> earlierRun = std::nullopt;
};

std::ostream& operator<<(std::ostream& out, const FakeCase& c) {
    return out << c.name;
}

class CounterfeitCards : public testing::TestWithParam<FakeCase> {};

// Each kind of fake is named with the size it really stores, to the sector, and keeps every
// byte it stores.
TEST_P(CounterfeitCards, AreFoundWithTheirRealSizeAndKeepTheirBytes) {
    const FakeCase& c = GetParam();
    CounterfeitDevice card(c.announced, c.real, c.past);
    card.cacheSectors = c.cacheSectors;
    card.earlierRun = c.earlierRun;
    FillAsUsed(card, c.real);
    const std::string before = card.Store().Digest();

    const ProbeReport report = ProbeCard(card, Options());

    EXPECT_EQ(report.verdict, ProbeVerdict::Counterfeit);
    EXPECT_EQ(report.failure, c.failure);
    EXPECT_EQ(report.announcedBytes, c.announced);
    EXPECT_EQ(report.usableBytes, c.real);
    EXPECT_EQ(report.firstBadOffset, c.real);
    EXPECT_TRUE(report.notRestored.empty());
    EXPECT_EQ(card.Store().Digest(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Probe, CounterfeitCards,
    testing::Values(
        FakeCase{"WrapsAt96MiBOf1GiB", kGiB, 96 * kMiB, Past::Wraps, 0, CardFailure::Wraps},
        FakeCase{"WrapsAtAPowerOfTwo", 64 * kGiB, 8 * kGiB, Past::Wraps, 0, CardFailure::Wraps},
        FakeCase{"WrapsAt7_5GiBOf64GiB", 64 * kGiB, 7680 * kMiB, Past::Wraps, 0,
                 CardFailure::Wraps},
        // Half a unit: its tags land on the cache fill's, which are sectors apart.
        FakeCase{"WrapsAtHalfAUnit", kGiB, 200 * kMiB + 512 * kKiB, Past::Wraps, 0,
                 CardFailure::Wraps},
        FakeCase{"LosesPastAnOddSector", kGiB, 100 * kMiB + 3 * 512, Past::Lost, 0,
                 CardFailure::Lost},
        FakeCase{"LosesPastItsCache", 4 * kGiB, 300 * kMiB + 64 * kKiB, Past::Lost, 2048,
                 CardFailure::Lost},
        FakeCase{"FailsPastItsEnd", 32 * kGiB, 3 * kGiB + 4096, Past::Fails, 0,
                 CardFailure::IoError},
        FakeCase{"SmallCardInSmallUnits", 16 * kMiB, 5 * kMiB + 1024, Past::Lost, 0,
                 CardFailure::Lost},
        // All but its last sectors: the recorder's last recording would go.
        FakeCase{"LosesOnlyItsLast4KiB", 32 * kGiB, 32 * kGiB - 4 * kKiB, Past::Lost, 0,
                 CardFailure::Lost},
        FakeCase{"RefusesWritesPastItsEnd", 8 * kGiB, 2 * kGiB, Past::RefusesWrites, 0,
                 CardFailure::IoError},
        FakeCase{"FailsOnlyAtItsLastSector", kGiB, kGiB - 512, Past::Fails, 0,
                 CardFailure::IoError},
        // What an earlier check left where nothing is stored is not this check's own.
        FakeCase{"HoldsAnEarlierChecksTags", kGiB, 100 * kMiB, Past::Lost, 0, CardFailure::Lost,
                 kRun ^ 0xFF},
        FakeCase{"HoldsAnEarlierChecksTagsOfASmallCard", 16 * kMiB, 5 * kMiB, Past::Lost, 0,
                 CardFailure::Lost, kRun + 1}),
    testing::PrintToStringParamName());

// A card that stores what it announces passes, with every byte as it was, whatever its size.
TEST(CardProbe, AGenuineCardPassesUnchanged) {
    for (const std::uint64_t size : {16 * kMiB, kGiB, 64 * kGiB + 5 * 512}) {
        SCOPED_TRACE(size);
        SparseDevice card(size);
        FillAsUsed(card, size);
        const std::string before = card.Digest();
        std::uint64_t lastDone = 0;
        std::uint64_t lastTotal = 0;
        ProbeProgress progress;
        progress.advanced = [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_LE(done, total);
            lastDone = done;
            lastTotal = total;
        };
        const ProbeReport report = ProbeCard(card, Options(), progress);
        EXPECT_EQ(report.verdict, ProbeVerdict::Genuine);
        EXPECT_EQ(report.failure, CardFailure::None);
        EXPECT_EQ(report.usableBytes, size);
        EXPECT_FALSE(report.firstBadOffset);
        EXPECT_EQ(card.Digest(), before);
        EXPECT_EQ(lastDone, lastTotal);
    }
}

// A worn card that fails a stretch in its middle (one the probe's places reach: it samples),
// and works past it, is damaged there; one that stops the probe keeps every byte.
TEST(CardProbe, DamagedAndStoppedCards) {
    CounterfeitDevice worn(kGiB, kGiB, Past::Fails);
    worn.failing = {{320 * kMiB, 330 * kMiB}};
    FillAsUsed(worn, 200 * kMiB);
    const std::string before = worn.Store().Digest();
    const ProbeReport damaged = ProbeCard(worn, Options());
    EXPECT_EQ(damaged.verdict, ProbeVerdict::Damaged);
    EXPECT_EQ(damaged.failure, CardFailure::IoError);
    EXPECT_EQ(damaged.firstBadOffset, 320 * kMiB);
    EXPECT_EQ(damaged.errorText, "Input/output error");
    EXPECT_EQ(worn.Store().Digest(), before);

    for (const int stopAt : {1, 40, 150}) {
        SCOPED_TRACE(stopAt);
        CounterfeitDevice fake(kGiB, 96 * kMiB, Past::Wraps);
        FillAsUsed(fake, 96 * kMiB);
        const std::string kept = fake.Store().Digest();
        int asked = 0;
        ProbeProgress progress;
        progress.stop = [&] { return ++asked >= stopAt; };
        const ProbeReport stopped = ProbeCard(fake, Options(), progress);
        EXPECT_EQ(stopped.verdict, ProbeVerdict::Stopped);
        EXPECT_EQ(fake.Store().Digest(), kept);
    }
}

// A card pulled out in the middle of the probe cannot be put back: the report and its words
// say so, whatever the verdict, so that the user knows the card lost data.
TEST(CardProbe, ACardPulledOutSaysWhatWasNotPutBack) {
    for (const int pulledAfter : {1, 10, 60}) {
        SCOPED_TRACE(pulledAfter);
        CounterfeitDevice card(kGiB, kGiB, Past::Fails);
        FillAsUsed(card, kGiB);
        card.PullOutAfter(pulledAfter);
        const ProbeReport report = ProbeCard(card, Options());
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
