#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/FullCheck.h"
#include "card/OffsetPattern.h"
#include "support/ByteSizes.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"
#include "system/NativePath.h"

namespace ostra::test {

namespace {

constexpr std::uint64_t kRun = 0xC0FFEE;
constexpr std::uint64_t kFileBytes = 8 * kMiB;

// A card's file system in a folder: it says how much is free, and reads back what a card that
// stores only so much gives: past that, nothing (zeros), or what was written further back
// (addresses that wrap). A stretch may come back as zeros on a card that stores the rest.
class CardFolder : public FaultyFileSystem {
  public:
    // Past what it stores: zeros, what was written further back, an error, or the end of the
    // file (the card lost the file's tail).
    enum class Past { Stores, Lost, Wraps, Fails, Ends };

    std::uint64_t free = 24 * kMiB;
    std::uint64_t stores = 0;
    Past past = Past::Stores;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> worn;  // [first, end) read as zeros

    std::uint64_t FreeBytes(const std::string&) override { return free; }
    // A fill file the card will not let go of, as a card turned read-only does.
    std::string stuck;
    bool Remove(const std::string& path) override {
        return !path.ends_with(stuck) || stuck.empty() ? FaultyFileSystem::Remove(path) : false;
    }

    std::unique_ptr<ReadableFile> OpenReadBack(const std::string& path) override {
        auto inner = FaultyFileSystem::OpenReadBack(path);
        if (!inner) {
            return nullptr;
        }
        // ostra-check-0001.tmp holds the fill from 0, each file kFileBytes.
        const std::string name = Utf8Path(FsPath(path).filename());
        const std::uint64_t first = (std::stoull(name.substr(12, 4)) - 1) * kFileBytes;
        return std::make_unique<Reader>(*this, std::move(inner), first);
    }

  private:
    class Reader : public ReadableFile {
      public:
        Reader(CardFolder& card, std::unique_ptr<ReadableFile> inner, std::uint64_t first)
            : card_(card), inner_(std::move(inner)), at_(first) {}
        std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
            std::size_t got = inner_->Read(buffer, size);
            if (card_.past == Past::Fails && at_ + got > card_.stores) {
                throw IoError("/media/u/CARD/card", "Input/output error");
            }
            if (card_.past == Past::Ends) {
                got = static_cast<std::size_t>(
                    std::min<std::uint64_t>(got, card_.stores - std::min(at_, card_.stores)));
            }
            for (std::size_t sector = 0; sector < got; sector += 512) {
                const std::uint64_t offset = at_ + sector;
                std::uint8_t* bytes = buffer + sector;
                const bool past = card_.past != Past::Stores && offset >= card_.stores;
                const bool worn =
                    card_.worn && offset >= card_.worn->first && offset < card_.worn->second;
                if (worn || (past && card_.past == Past::Lost)) {
                    std::fill(bytes, bytes + 512, 0);
                } else if (past) {
                    FillPatternSector({bytes, 512}, offset % card_.stores, kRun);
                }
            }
            at_ += got;
            return got;
        }
        std::uint64_t Length() override { return inner_->Length(); }

      private:
        CardFolder& card_;
        std::unique_ptr<ReadableFile> inner_;
        std::uint64_t at_;
    };
};

FullCheckOptions Options() {
    FullCheckOptions options;
    options.run = kRun;
    options.fileBytes = kFileBytes;
    return options;
}

bool Empty(const TempDir& dir) {
    return std::filesystem::is_empty(dir.Path());
}

// A card that stores all it is given: its free space (less a MiB for the file system, in
// whole pieces) comes back intact, at speeds measured, with the time left told, and the files
// are gone afterwards.
TEST(FullCheck, AGenuineCardComesBackIntactAndIsLeftEmpty) {
    TempDir dir;
    CardFolder card;
    std::vector<FullCheckStatus> seen;
    FullCheckProgress progress;
    progress.advanced = [&](const FullCheckStatus& status) { seen.push_back(status); };
    const FullCheckReport report = FullCheckFolder(card, dir.File(""), Options(), progress);

    EXPECT_EQ(report.verdict, ProbeVerdict::Genuine);
    EXPECT_EQ(report.freeBytes, 24 * kMiB);
    EXPECT_EQ(report.filledBytes, 20 * kMiB);
    EXPECT_EQ(report.intactBytes, 20 * kMiB);
    EXPECT_EQ(report.lostBytes + report.overwrittenBytes, 0u);
    EXPECT_FALSE(report.firstBadOffset);
    EXPECT_GT(report.writeBytesPerSecond, 0);
    EXPECT_GT(report.readBytesPerSecond, 0);
    EXPECT_TRUE(report.notes.empty());
    EXPECT_TRUE(Empty(dir));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().phase, FullCheckPhase::Writing);
    EXPECT_EQ(seen.back().phase, FullCheckPhase::Removing);
    const auto reading = std::find_if(seen.begin(), seen.end(), [](const FullCheckStatus& s) {
        return s.phase == FullCheckPhase::Reading;
    });
    ASSERT_NE(reading, seen.end());
    EXPECT_EQ(reading->totalBytes, 20 * kMiB);
    EXPECT_TRUE(reading->secondsLeft);
    EXPECT_EQ(
        FullCheckVerdictText(report).English().rfind("All 20.0 MB written to this card came back "
                                                     "intact. It writes at ",
                                                     0),
        0u);
}

TEST(FullCheck, FakeAndWornCardsAreToldApart) {
    const struct {
        const char* name;
        CardFolder::Past past;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> worn;
        ProbeVerdict verdict;
        CardFailure failure;
        std::uint64_t intact;
        std::uint64_t firstBad;
    } cases[] = {
        {"lost past 10 MiB",
         CardFolder::Past::Lost,
         {},
         ProbeVerdict::Counterfeit,
         CardFailure::Lost,
         10 * kMiB,
         10 * kMiB},
        {"wraps at 10 MiB",
         CardFolder::Past::Wraps,
         {},
         ProbeVerdict::Counterfeit,
         CardFailure::Wraps,
         10 * kMiB,
         10 * kMiB},
        {"fails past 10 MiB (a piece of 4 MiB reaches past it)",
         CardFolder::Past::Fails,
         {},
         ProbeVerdict::Counterfeit,
         CardFailure::IoError,
         8 * kMiB,
         8 * kMiB},
        {"a file's tail lost past 10 MiB",
         CardFolder::Past::Ends,
         {},
         ProbeVerdict::Counterfeit,
         CardFailure::Lost,
         10 * kMiB,
         10 * kMiB},
        {"worn in the middle",
         CardFolder::Past::Stores,
         {{12 * kMiB, 13 * kMiB}},
         ProbeVerdict::Damaged,
         CardFailure::Lost,
         19 * kMiB,
         12 * kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CardFolder card;
        card.stores = 10 * kMiB;
        card.past = c.past;
        card.worn = c.worn;
        const FullCheckReport report = FullCheckFolder(card, dir.File(""), Options());
        EXPECT_EQ(report.verdict, c.verdict);
        EXPECT_EQ(report.failure, c.failure);
        EXPECT_EQ(report.intactBytes, c.intact);
        EXPECT_EQ(report.filledBytes - report.intactBytes,
                  report.lostBytes + report.overwrittenBytes);
        EXPECT_EQ(report.firstBadOffset, c.firstBad);
        EXPECT_TRUE(Empty(dir));
    }
}

// Stopped while writing or while reading, or stopped by a full card, the check removes what it
// wrote; a full card's fill is checked as far as it was taken whole.
TEST(FullCheck, StoppedOrFullCardsKeepNothingOfTheFill) {
    for (const int stopAt : {1, 3, 8}) {
        SCOPED_TRACE(stopAt);
        TempDir dir;
        CardFolder card;
        int asked = 0;
        FullCheckProgress progress;
        progress.stop = [&] { return ++asked >= stopAt; };
        const FullCheckReport report = FullCheckFolder(card, dir.File(""), Options(), progress);
        EXPECT_EQ(report.verdict, ProbeVerdict::Stopped);
        EXPECT_TRUE(Empty(dir));
    }
    TempDir dir;
    CardFolder card;
    card.failWriteNumber = 4;  // the second file's second piece: the card is full
    const FullCheckReport report = FullCheckFolder(card, dir.File(""), Options());
    EXPECT_EQ(report.verdict, ProbeVerdict::Genuine);
    EXPECT_EQ(report.filledBytes, kFileBytes);
    EXPECT_EQ(report.intactBytes, kFileBytes);
    EXPECT_NE(report.errorText.English().find("No space left on device"), std::string::npos);
    EXPECT_TRUE(Empty(dir));
}

// A fill file that cannot be opened again is named in the verdict, in words the window translates.
TEST(FullCheck, AFillFileThatCannotBeOpenedAgainIsSaid) {
    TempDir dir;
    CardFolder card;
    card.failReadBackOpen = true;
    const FullCheckReport report = FullCheckFolder(card, dir.File(""), Options());
    const std::string said = report.errorText.English();
    EXPECT_EQ(said, dir.File("") + "ostra-check-0001.tmp: it cannot be opened");
    ASSERT_FALSE(report.errorText.Pieces().empty());
    ASSERT_NE(report.errorText.Pieces().back().phrase, nullptr);
    EXPECT_TRUE(report.errorText.Pieces().back().phrase->IsTranslated());
    EXPECT_TRUE(FullCheckVerdictText(report).English().ends_with(" (" + said + ")"))
        << FullCheckVerdictText(report).English();
    EXPECT_TRUE(Empty(dir));
}

// A fill file that cannot be removed is named, whatever the verdict: the user must remove it.
TEST(FullCheck, AFillFileLeftBehindIsNamed) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        TempDir dir;
        CardFolder card;
        card.stuck = "ostra-check-0002.tmp";
        int asked = 0;
        FullCheckProgress progress;
        progress.stop = [&] { return stopped && ++asked >= 5; };
        const FullCheckReport report = FullCheckFolder(card, dir.File(""), Options(), progress);
        EXPECT_EQ(report.verdict, stopped ? ProbeVerdict::Stopped : ProbeVerdict::Genuine);
        std::vector<std::string> notes;
        for (const Phrase& note : report.notes) {
            notes.push_back(note.English());
        }
        EXPECT_EQ(notes, std::vector<std::string>{dir.File("ostra-check-0002.tmp") +
                                                  " could not be removed; remove it yourself"});
        std::filesystem::remove(dir.File("ostra-check-0002.tmp"));
        EXPECT_TRUE(Empty(dir));
    }
}

TEST(FullCheck, SpeedClassesOfTheSdRules) {
    const std::pair<double, const char*> rows[] = {
        {1.9e6, "below Class 2"},
        {2e6, "Class 2"},
        {5.9e6, "Class 4"},
        {6e6, "V6 (Class 6)"},
        {10e6, "V10 (U1, Class 10)"},
        {29.9e6, "V10 (U1, Class 10)"},
        {30e6, "V30 (U3)"},
        {60e6, "V60"},
        {250e6, "V90"},
    };
    for (const auto& [speed, name] : rows) {
        EXPECT_EQ(SpeedClassOf(speed).English(), name) << speed;
    }
}

}  // namespace

}  // namespace ostra::test
