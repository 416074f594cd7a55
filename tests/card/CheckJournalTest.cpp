// A check cut short (the program killed, crashed, the computer off) leaves the card holding its
// tags; the journal on the computer's disk lets the next check of that card put it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "card/CardProbe.h"
#include "card/CheckJournal.h"
#include "card/OffsetPattern.h"
#include "support/ByteSizes.h"
#include "support/CounterfeitDevice.h"
#include "support/DeviceInFront.h"
#include "support/SparseDevice.h"
#include "support/TempDir.h"
#include "system/NativeFileSystem.h"

namespace ostra::test {

namespace {

using Past = CounterfeitDevice::Past;

// Not an IoError: nothing of the check catches it, as nothing runs after a SIGKILL.
struct Killed {};

// The card as the killed check saw it: its nth write never returns.
class KilledAt : public DeviceInFront {
  public:
    KilledAt(BlockDevice& card, int nth) : DeviceInFront(card), left_(nth) {}
    void Write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        if (--left_ == 0) {
            throw Killed{};
        }
        DeviceInFront::Write(offset, data);
    }

  private:
    int left_;
};

ProbeOptions Options(const TempDir& journals, std::uint64_t run) {
    ProbeOptions options;
    options.run = run;
    options.journalFolder = journals.File("");
    options.largestCache = 8 * kMiB;
    return options;
}

// A used card: every sector of its first MiB and one in every 64 KiB after that hold data.
void FillAsUsed(BlockDevice& card, std::uint64_t stores) {
    std::vector<std::uint8_t> bytes(512);
    for (std::uint64_t at = 0; at < stores; at += at < kMiB ? 512 : 64 * kKiB) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(at / 512 * 7 + i + 3);
        }
        card.Write(at, bytes);
    }
}

std::vector<std::string> Journals(const TempDir& journals) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(journals.Path())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// How many writes a whole check of the card makes.
int WritesOfACheck(const std::function<std::unique_ptr<CounterfeitDevice>()>& make) {
    TempDir journals;
    const auto card = make();
    int writes = 0;
    struct Counting : KilledAt {
        Counting(BlockDevice& card, int& writes) : KilledAt(card, -1), writes_(writes) {}
        void Write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
            ++writes_;
            KilledAt::Write(offset, data);
        }
        int& writes_;
    } counting(*card, writes);
    ProbeCard(counting, Options(journals, 1));
    return writes;
}

struct KilledCase {
    const char* name;
    std::function<std::unique_ptr<CounterfeitDevice>()> make;
    std::uint64_t stores;
};

std::ostream& operator<<(std::ostream& out, const KilledCase& c) {
    return out << c.name;
}

const KilledCase kKilledCases[] = {
    {"genuine",
     [] { return std::make_unique<CounterfeitDevice>(256 * kMiB, 256 * kMiB, Past::Lost); },
     256 * kMiB},
    {"wraps",
     [] { return std::make_unique<CounterfeitDevice>(256 * kMiB, 48 * kMiB, Past::Wraps); },
     48 * kMiB},
    {"buffer of every write",
     [] {
         auto card = std::make_unique<CounterfeitDevice>(kGiB, 100 * kMiB, Past::Lost);
         card->cacheSectors = 2 * kMiB / 512;
         return card;
     },
     100 * kMiB},
};

class KilledChecks : public testing::TestWithParam<KilledCase> {};

// Killed at the first write, in the middle and near the end of what a whole check writes, the
// next check of the card puts back every byte, says so, and leaves no journal.
TEST_P(KilledChecks, ArePutBackByTheNext) {
    const KilledCase& c = GetParam();
    const int writes = WritesOfACheck(c.make);
    for (const int nth : {1, 2, writes / 3, writes * 2 / 3, writes - 1}) {
        SCOPED_TRACE(std::string(c.name) + ", killed at write " + std::to_string(nth) + " of " +
                     std::to_string(writes));
        TempDir journals;
        const auto card = c.make();
        FillAsUsed(*card, c.stores);
        const std::string before = card->Store().Digest();
        KilledAt dying(*card, nth);
        EXPECT_THROW(ProbeCard(dying, Options(journals, 0xDEAD)), Killed);
        EXPECT_EQ(Journals(journals).size(), 1U);

        const ProbeReport next = ProbeCard(*card, Options(journals, 0xBEEF));
        EXPECT_EQ(card->Store().Digest(), before);
        // Killed before its first write reached the card, it left nothing there, and its
        // journal cannot be told from another card's: it stays, and does no harm.
        EXPECT_EQ(Journals(journals).size(), nth == 1 ? 1U : 0U);
        ASSERT_EQ(next.earlierChecks.size(), nth == 1 ? 0U : 1U);
        if (nth != 1) {
            EXPECT_GT(next.earlierChecks[0].sectorsPutBack, 0U);
            EXPECT_TRUE(next.earlierChecks[0].failed.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CheckJournal, KilledChecks, testing::ValuesIn(kKilledCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Used elsewhere in between: what was written to the card since stays, the rest is put back.
// Another card of the same size is not touched, and the journal waits for its own card. A
// journal whose end was cut short while it was being added to still serves.
TEST(CheckJournal, WhatChangedSinceAndOtherCardsAreLeftAlone) {
    TempDir journals;
    CounterfeitDevice card(kGiB, kGiB, Past::Lost);
    FillAsUsed(card, kGiB);
    CounterfeitDevice other(kGiB, kGiB, Past::Lost);
    FillAsUsed(other, 64 * kMiB);
    const std::string otherBefore = other.Store().Digest();
    {
        KilledAt dying(card, 40);
        EXPECT_THROW(ProbeCard(dying, Options(journals, 0xDEAD)), Killed);
    }
    const std::vector<std::string> left = Journals(journals);
    ASSERT_EQ(left.size(), 1U);
    std::ofstream(journals.Path() / left[0], std::ios::binary | std::ios::app) << "SAVE\x03";

    // A recording made since over a sector the check had tagged.
    std::uint64_t tagged = 0;
    std::vector<std::uint8_t> sector(512);
    for (std::uint64_t at = 0; at < kGiB && tagged == 0; at += kMiB) {
        card.Read(at, sector);
        if (ReadPatternSector(sector, at, 0xDEAD).finding != SectorFinding::Foreign) {
            tagged = at;
        }
    }
    ASSERT_NE(tagged, 0U);
    const std::vector<std::uint8_t> recording(512, 0x5A);
    card.Write(tagged, recording);

    const ProbeReport onOther = ProbeCard(other, Options(journals, 0xC0DE));
    EXPECT_TRUE(onOther.earlierChecks.empty());
    EXPECT_EQ(other.Store().Digest(), otherBefore);
    EXPECT_EQ(Journals(journals), left);

    const ProbeReport onCard = ProbeCard(card, Options(journals, 0xBEEF));
    ASSERT_EQ(onCard.earlierChecks.size(), 1U);
    EXPECT_TRUE(Journals(journals).empty());
    card.Read(tagged, sector);
    EXPECT_EQ(sector, recording);
    // Everything else is as it was before the killed check.
    CounterfeitDevice fresh(kGiB, kGiB, Past::Lost);
    FillAsUsed(fresh, kGiB);
    fresh.Write(tagged, recording);
    EXPECT_EQ(card.Store().Digest(), fresh.Store().Digest());
}

// A journal that cannot be kept stops the check before the card is written.
TEST(CheckJournal, NoJournalNoCheck) {
    TempDir journals;
    std::ofstream(journals.Path() / "blocked") << "a file where the folder would be";
    CounterfeitDevice card(kGiB, kGiB, Past::Lost);
    FillAsUsed(card, kGiB);
    const std::string before = card.Store().Digest();
    ProbeOptions options = Options(journals, 7);
    options.journalFolder = journals.File("blocked") + "/";
    EXPECT_THROW(ProbeCard(card, options), JournalFailed);
    EXPECT_EQ(card.Store().Digest(), before);
}

}  // namespace

}  // namespace ostra::test
