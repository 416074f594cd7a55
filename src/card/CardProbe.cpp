#include "card/CardProbe.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "card/OffsetPattern.h"
#include "system/CheckJournalFolder.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"

namespace ostra {

namespace {

constexpr std::uint64_t kUnit = std::uint64_t{1} << 20;
// A card smaller than this many units is measured in smaller ones.
constexpr std::uint64_t kUnitsAtLeast = 64;
// Places tried at once while the edge of what a card stores is narrowed down.
constexpr std::uint64_t kPlacesPerRound = 64;
// The cache measurement's first step.
constexpr std::uint64_t kFillStep = std::uint64_t{4} << 20;
// The fill is written a piece at a time: each piece's journal record made durable once.
constexpr std::uint64_t kFillPiece = std::uint64_t{16} << 20;

enum class Seen { Good, Moved, Lost, Error, Unknown };

struct Look {
    Seen seen = Seen::Good;
    std::uint64_t writtenFor = 0;  // for Moved
    std::string error;             // for Error
};

bool Bad(const Look& look) {
    return look.seen != Seen::Good && look.seen != Seen::Unknown;
}

CardFailure FailureOf(const Look& look) {
    switch (look.seen) {
        case Seen::Good:
        case Seen::Unknown:
            return CardFailure::None;
        case Seen::Moved:
            return CardFailure::Wraps;
        case Seen::Lost:
            return CardFailure::Lost;
        case Seen::Error:
            break;
    }
    return CardFailure::IoError;
}

struct StopAsked {};

using Clock = std::chrono::steady_clock;

// The prime factors of n, smallest first, each as often as it divides n.
std::vector<std::uint64_t> PrimeFactors(std::uint64_t n) {
    std::vector<std::uint64_t> factors;
    for (std::uint64_t f = 2; f * f <= n; ++f) {
        while (n % f == 0) {
            factors.push_back(f);
            n /= f;
        }
    }
    if (n > 1) {
        factors.push_back(n);
    }
    return factors;
}

class Prober {
  public:
    Prober(BlockDevice& device, const ProbeOptions& options, const ProbeProgress& progress)
        : device_(device),
          options_(options),
          progress_(progress),
          sector_(device.SectorSize()),
          size_(device.SizeBytes() / sector_ * sector_),
          limit_(size_) {}

    ProbeReport Run() {
        ProbeReport report;
        report.announcedBytes = device_.SizeBytes();
        report.usableBytes = report.announcedBytes;
        try {
            Probe(report);
        } catch (const StopAsked&) {
            report = {};
            report.verdict = ProbeVerdict::Stopped;
            report.announcedBytes = device_.SizeBytes();
            report.usableBytes = report.announcedBytes;
            return report;
        }
        // A cache measured where the card stores nothing: what it held was no stored data.
        if (cacheFirstOwn_ && *cacheFirstOwn_ >= report.usableBytes) {
            report.cacheBytes = cacheEstimate_;
        }
        return report;
    }

  private:
    void Probe(ProbeReport& report) {
        unit_ = UnitFor(limit_);
        const std::vector<std::uint64_t> places = RulerPlaces();
        Expect(2 * places.size() * sector_ + std::min(MeasureAtMost(), size_ / 2));
        WriteTags(places);
        Measure();
        const std::vector<Look> looks = ReadPlaces(places);
        if (!wrapping_) {
            if (const auto moved = FirstMoved(places, looks)) {
                ConfirmWrap(moved->first, moved->second);
            }
        }
        if (wrapping_) {
            return Wrapped(report);
        }
        Judge(report, places, looks);
    }

    // What the looks of a round say: genuine, damaged, nothing stored, or the stretch to narrow
    // down. A tag read at another place's address here is one more sector that is not stored.
    void Judge(ProbeReport& report, const std::vector<std::uint64_t>& places,
               const std::vector<Look>& looks) {
        std::optional<std::size_t> lastGood;
        std::optional<std::size_t> firstBad;
        bool worksPastIt = false;
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (looks[i].seen == Seen::Unknown) {
                continue;
            }
            if (Bad(looks[i])) {
                if (!firstBad) {
                    firstBad = i;
                }
            } else if (firstBad) {
                worksPastIt = true;
            } else {
                lastGood = i;
            }
        }
        if (!firstBad) {
            if (limit_ < size_) {
                // Stores all below where its addresses wrap.
                Look moved;
                moved.seen = Seen::Moved;
                Failed(report, ProbeVerdict::Counterfeit, limit_, moved);
            }
            return;  // genuine
        }
        const Look& bad = looks[*firstBad];
        if (worksPastIt) {
            return Failed(report, ProbeVerdict::Damaged, places[*firstBad], bad);
        }
        if (!lastGood) {
            // Not even its first place: the card stores nothing.
            return Failed(report, ProbeVerdict::Counterfeit, 0, Lost(bad));
        }
        Narrow(report, places[*lastGood], places[*firstBad], Lost(bad));
    }

    static Look Lost(Look look) {
        if (look.seen == Seen::Moved) {
            look.seen = Seen::Lost;
        }
        return look;
    }

    // Between the last place that stores (good) and the first that does not (bad), a round of
    // places at a time, down to the sector.
    void Narrow(ProbeReport& report, std::uint64_t good, std::uint64_t bad, Look badLook) {
        while (bad - good > sector_) {
            const std::uint64_t span = bad - good;
            const std::uint64_t step =
                std::max<std::uint64_t>(sector_, span / (kPlacesPerRound + 1) / sector_ * sector_);
            std::vector<std::uint64_t> places;
            for (std::uint64_t at = good + step; at < bad; at += step) {
                places.push_back(at);
            }
            Expect(2 * places.size() * sector_ + cacheBound_);
            WriteTags(places);
            Evict();
            const std::vector<Look> looks = ReadPlaces(places);
            bool told = false;
            for (std::size_t i = 0; i < places.size(); ++i) {
                if (looks[i].seen == Seen::Unknown) {
                    continue;
                }
                told = true;
                if (Bad(looks[i])) {
                    bad = places[i];
                    badLook = Lost(looks[i]);
                    break;
                }
                good = places[i];
            }
            if (!told) {
                // Nothing here can be read past the card's cache: what was proven stands.
                bad = good + sector_;
                break;
            }
        }
        Failed(report, ProbeVerdict::Counterfeit, bad, badLook);
    }

    std::optional<std::pair<std::uint64_t, std::uint64_t>> FirstMoved(
        const std::vector<std::uint64_t>& places, const std::vector<Look>& looks) const {
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (looks[i].seen == Seen::Moved) {
                return std::pair(places[i], looks[i].writtenFor);
            }
        }
        return std::nullopt;
    }

    // A tag written for `from` came back at `at`: either the card's addresses wrap (each lands
    // at itself modulo the real size, which divides their distance), or a cache past its real
    // size answered with another block of the same slot. A wrap overwrites what the card
    // stores: a tag low on the card is overwritten through an address that distance above it.
    // Overwriting is never a cache's doing (a cache answers for an address with what was
    // written to it), so it is first tried without getting past the cache, which a buffer of
    // every write can only hide it behind.
    bool ConfirmWrap(std::uint64_t at, std::uint64_t from) {
        const std::uint64_t distance = at > from ? at - from : from - at;
        const std::uint64_t low = std::min(unit_, size_ - sector_);
        if (distance == 0 || low + distance >= size_) {
            return false;
        }
        // A distance the measured cache spans whole is that cache answering for another block
        // of the same slot: the overwriting is not looked for again behind it.
        const bool cacheSpan = cacheEstimate_ != 0 && distance % cacheEstimate_ == 0;
        if (!Overwrites(low, distance, true, false) &&
            (cacheSpan || !Overwrites(low, distance, true, true))) {
            return false;
        }
        wrapping_ = true;
        wrapDistance_ = distance;
        cacheBound_ = 0;  // a wrap is told by overwriting, not by a read too soon
        return true;
    }

    // The smallest distance that still wraps, found from one that does: each prime factor is
    // taken out while it does. Then the card is searched again below it: it may lose a stretch
    // before it wraps (chained addresses), and it stores only up to that stretch.
    void Wrapped(ProbeReport& report) {
        const std::uint64_t low = std::min(unit_, size_ - sector_);
        std::uint64_t units = wrapDistance_ / sector_;
        std::uint64_t kept = 0;  // a factor that had to stay: its other copies must too
        const std::vector<std::uint64_t> factors = PrimeFactors(units);
        Expect(factors.size() * 3 * sector_);
        for (const std::uint64_t factor : factors) {
            if (factor != kept && Overwrites(low, units / factor * sector_, false, false)) {
                units /= factor;
            } else {
                kept = factor;
            }
        }
        limit_ = units * sector_;
        report.wrapsAtBytes = limit_;
        unit_ = UnitFor(limit_);
        const std::vector<std::uint64_t> places = RulerPlaces();
        Expect(2 * places.size() * sector_);
        WriteTags(places);
        Judge(report, places, ReadPlaces(places));
    }

    // Whether a tag written `distance` above `low` lands on low's: low's tag first, then the
    // far one (or the other way round), and the one written first is read, past the cache
    // where asked.
    bool Overwrites(std::uint64_t low, std::uint64_t distance, bool lowFirst, bool evict) {
        const std::uint64_t far = low + distance;
        const std::uint64_t first = lowFirst ? low : far;
        const std::uint64_t second = lowFirst ? far : low;
        const std::vector<Look> written = WriteTags({first, second}, false);
        if (Bad(written[0]) || Bad(written[1])) {
            return false;
        }
        if (evict) {
            Evict();
        }
        const Look look = Examine(first);
        Advance(sector_);
        return look.seen == Seen::Moved && look.writtenFor == second;
    }

    void Failed(ProbeReport& report, ProbeVerdict verdict, std::uint64_t offset, const Look& look) {
        report.verdict = verdict;
        report.failure = FailureOf(look);
        report.firstBadOffset = offset;
        report.usableBytes = offset;
        report.errorText = look.error;
    }

    // Tags written at places, highest first (so that of two places that share a sector the
    // lower one's tag is what stays), in one batch. A place whose tag could not be written is
    // an Error look; the others Good until read.
    std::vector<Look> WriteTags(const std::vector<std::uint64_t>& places,
                                bool highestFirst = true) {
        std::vector<std::size_t> order(places.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = highestFirst ? order.size() - 1 - i : i;
        }
        std::vector<std::uint8_t> tags(places.size() * sector_);
        std::vector<BlockDevice::Piece> pieces;
        for (const std::size_t i : order) {
            const std::span<std::uint8_t> tag(tags.data() + i * sector_, sector_);
            FillPatternSector(tag, places[i], options_.run);
            pieces.push_back({places[i], tag});
        }
        StopIfAsked();
        const std::vector<std::string> failed = device_.WriteEach(pieces);
        std::vector<Look> looks(places.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t i = order[k];
            written_ += sector_;
            writtenAt_[places[i]] = written_;
            if (!failed[k].empty()) {
                looks[i] = {Seen::Error, 0, failed[k]};
                failedWrite_[places[i]] = failed[k];
            } else {
                failedWrite_.erase(places[i]);
            }
        }
        Advance(places.size() * sector_);
        return looks;
    }

    // Each place read back, where it can be trusted: more than the card's cache holds was
    // written after its tag. The others are Unknown.
    std::vector<Look> ReadPlaces(const std::vector<std::uint64_t>& places) {
        std::vector<Look> looks(places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            const auto failed = failedWrite_.find(places[i]);
            if (failed != failedWrite_.end()) {
                looks[i] = {Seen::Error, 0, failed->second};
            } else if (!Trusted(places[i])) {
                looks[i].seen = Seen::Unknown;
            } else {
                looks[i] = Examine(places[i]);
            }
            Advance(sector_);
        }
        return looks;
    }

    bool Trusted(std::uint64_t place) const {
        const auto it = writtenAt_.find(place);
        return it == writtenAt_.end() || written_ - it->second >= cacheBound_;
    }

    Look Examine(std::uint64_t at) {
        std::vector<std::uint8_t> sector(sector_);
        try {
            device_.Read(at, sector);
        } catch (const IoError& error) {
            return {Seen::Error, 0, error.Reason()};
        }
        const PatternRead read = ReadPatternSector(sector, at, options_.run);
        switch (read.finding) {
            case SectorFinding::Own:
                return {};
            case SectorFinding::Moved:
                return {Seen::Moved, read.writtenFor, {}};
            case SectorFinding::Foreign:
                break;
        }
        return {Seen::Lost, 0, {}};
    }

    bool Own(std::uint64_t at) { return Examine(at).seen == Seen::Good; }

    // The cache: the top of the card filled in growing steps (each step below the last, written
    // upwards) until the sector written first is no longer served. The last sector, written
    // last of the first step, not served at once: no cache at all. The first still served
    // after the measurement, where the card does not store it, names what the cache holds.
    void Measure() {
        const std::uint64_t most = std::min(MeasureAtMost(), size_ / 2 / sector_ * sector_);
        std::uint64_t filled = 0;
        std::uint64_t step = std::min(kFillStep, most);
        bool evicted = false;
        while (step != 0) {
            chunks_.push_back({filled, filled + step});
            WriteFill(size_ - filled - step, step);
            filled += step;
            if (chunks_.size() == 1 && !Own(size_ - sector_)) {
                cacheBound_ = 0;
                return;
            }
            const Look first = Examine(size_ - chunks_.front().second);
            if (first.seen != Seen::Good) {
                evicted = true;
                cacheBound_ = 0;
                if (first.seen == Seen::Moved &&
                    ConfirmWrap(size_ - chunks_.front().second, first.writtenFor)) {
                    return;
                }
                break;
            }
            step = std::min(filled, most - filled);
        }
        if (!evicted) {
            // Stored, or a cache beyond what is allowed for: a read counts once as much as
            // this was written after its tag.
            cacheBound_ = filled;
            return;
        }
        // The first sector still served, in the order the fill was written: the cache holds at
        // most what was written from there on.
        const std::uint64_t total = filled / sector_;
        std::uint64_t lo = 0;
        std::uint64_t hi = total;
        while (lo < hi) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            if (Own(FillAddress(mid * sector_))) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        cacheEstimate_ = (total - lo) * sector_;
        if (lo < total) {
            cacheFirstOwn_ = FillAddress(lo * sector_);
        }
        // The card's own reads of the fill proved the cache no larger; a little more is written
        // to get past it, never more than the measurement did.
        cacheBound_ = cacheEstimate_ == 0
                          ? 0
                          : std::min(filled, (cacheEstimate_ + cacheEstimate_ / 8 + kUnit) /
                                                 sector_ * sector_);
    }

    // Where the fill's byte `written` (counted in the order it was written) lies.
    std::uint64_t FillAddress(std::uint64_t written) const {
        for (const auto& [from, to] : chunks_) {
            if (written < to) {
                return size_ - to + (written - from);
            }
        }
        return size_ - sector_;
    }

    // Gets past the card's cache: the top of the card written again, as much as the cache holds.
    void Evict() {
        if (cacheBound_ != 0 && !wrapping_) {
            WriteFill(size_ - cacheBound_, cacheBound_);
        }
    }

    // Tags at their own offsets over [from, from + bytes), upwards, a piece at a time.
    void WriteFill(std::uint64_t from, std::uint64_t bytes) {
        std::vector<std::uint8_t> piece;
        for (std::uint64_t at = from; at < from + bytes; at += kFillPiece) {
            const std::uint64_t length = std::min(kFillPiece, from + bytes - at);
            piece.resize(length);
            for (std::uint64_t k = 0; k < length; k += sector_) {
                FillPatternSector({piece.data() + k, sector_}, at + k, options_.run);
            }
            StopIfAsked();
            try {
                device_.Write(at, piece);
            } catch (const IoError&) {
                // A card that refuses the top takes nothing there into a cache either; what
                // failed shows where its places are read.
            }
            written_ += length;
            for (auto it = writtenAt_.lower_bound(at);
                 it != writtenAt_.end() && it->first < at + length; ++it) {
                it->second = written_;
            }
            Advance(length);
        }
    }

    // The places of the first round below limit_: every step-th unit plus the last step units
    // (step = the square root of the units), whose differences are every number of units; and
    // the last sector.
    std::vector<std::uint64_t> RulerPlaces() const {
        const std::uint64_t units = std::max<std::uint64_t>(1, limit_ / unit_);
        const auto step = static_cast<std::uint64_t>(std::ceil(std::sqrt(double(units))));
        std::set<std::uint64_t> places;
        for (std::uint64_t u = 0; u < units; u += step) {
            places.insert(u * unit_);
        }
        for (std::uint64_t i = 0; i < step && i < units; ++i) {
            places.insert((units - 1 - i) * unit_);
        }
        places.insert(limit_ - sector_);
        return {places.begin(), places.end()};
    }

    // Past the largest cache allowed for, by one step.
    std::uint64_t MeasureAtMost() const { return options_.largestCache + kFillStep; }

    std::uint64_t UnitFor(std::uint64_t bytes) const {
        if (bytes >= kUnitsAtLeast * kUnit) {
            return kUnit;
        }
        return std::max<std::uint64_t>(sector_, bytes / kUnitsAtLeast / sector_ * sector_);
    }

    // More to move than thought: the total grows, what is done stays.
    void Expect(std::uint64_t bytes) { total_ += bytes; }

    // Told in thousandths that never go back: where more work turns up (a cache to get past,
    // a stretch to narrow down), the bar waits rather than falls.
    void Advance(std::uint64_t bytes) {
        done_ = std::min(done_ + bytes, total_);
        if (progress_.advanced && total_ != 0) {
            shown_ = std::max(shown_, done_ * kShownSteps / total_);
            const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
            std::optional<double> left;
            if (shown_ != 0 && seconds > 0.5) {
                left = seconds * double(kShownSteps - shown_) / double(shown_);
            }
            progress_.advanced(shown_, kShownSteps, left);
        }
        StopIfAsked();
    }

    void StopIfAsked() const {
        if (progress_.stop && progress_.stop()) {
            throw StopAsked{};
        }
    }

    BlockDevice& device_;
    const ProbeOptions& options_;
    const ProbeProgress& progress_;
    const std::uint32_t sector_;
    const std::uint64_t size_;
    // The card is searched below this: where its addresses wrap, once found.
    std::uint64_t limit_;
    std::uint64_t unit_ = 0;
    bool wrapping_ = false;
    std::uint64_t wrapDistance_ = 0;  // a distance at which the card was seen to wrap
    // Bytes to write after a tag before its read counts: no less than the card's cache holds.
    std::uint64_t cacheBound_ = 0;
    std::uint64_t cacheEstimate_ = 0;
    std::optional<std::uint64_t> cacheFirstOwn_;
    // The measurement's steps, [from, to) in bytes of the fill in the order written.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> chunks_;
    // Bytes written so far, and when each place's tag was last written.
    std::uint64_t written_ = 0;
    std::map<std::uint64_t, std::uint64_t> writtenAt_;
    std::map<std::uint64_t, std::string> failedWrite_;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
    static constexpr std::uint64_t kShownSteps = 1000;
    std::uint64_t shown_ = 0;
    Clock::time_point start_ = Clock::now();
};

}  // namespace

ProbeReport ProbeCard(BlockDevice& device, const ProbeOptions& options,
                      const ProbeProgress& progress) {
    if (device.SizeBytes() < device.SectorSize()) {
        throw IoError(device.Name(), Say("card", "it holds not one whole sector to check"));
    }
    FileSystem& files = options.files != nullptr ? *options.files : SystemFiles();
    const std::string folder =
        options.journalFolder.empty() ? CheckJournalFolder() : options.journalFolder;
    if (!files.MakeFolders(folder)) {
        throw JournalFailed(
            Say("card",
                "What the check overwrites could not be kept on this computer (%1 cannot be "
                "made), so the card was not checked.")
                .With(folder));
    }
    std::vector<EarlierCheckPutBack> earlier = PutBackEarlierChecks(device, files, folder);
    JournaledDevice journaled(device, files, CheckJournalPath(folder, options.run), options.run);
    ProbeReport report;
    try {
        report = Prober(journaled, options, progress).Run();
    } catch (const JournalFailed&) {
        journaled.PutBack();
        throw;
    } catch (const IoError&) {
        journaled.PutBack();
        throw;
    }
    report.earlierChecks = std::move(earlier);
    // Past what a counterfeit card stores, where its addresses do not wrap onto what it
    // stores, only what the card still holds of the check is put back: the rest never stayed.
    // Not where it reported errors: a card pulled out midway looks no different.
    const bool storesNothingPast = report.verdict == ProbeVerdict::Counterfeit &&
                                   report.failure != CardFailure::IoError && !report.wrapsAtBytes;
    for (const std::uint64_t offset : journaled.PutBack(
             storesNothingPast ? report.usableBytes : std::numeric_limits<std::uint64_t>::max())) {
        // Past what a counterfeit card stores there was nothing to put back; anywhere else (a
        // card pulled out, a damaged one) the card lost what it held. One that took nothing back
        // at all, having stored nothing, is more likely gone than counterfeit.
        if (report.verdict != ProbeVerdict::Counterfeit || report.usableBytes == 0 ||
            offset < report.usableBytes) {
            report.notRestored.push_back(offset);
        }
    }
    if (report.notRestored.empty()) {
        journaled.Forget();
    }
    if (progress.advanced) {
        progress.advanced(1, 1, 0.0);
    }
    return report;
}

const char* VerdictName(ProbeVerdict verdict) {
    switch (verdict) {
        case ProbeVerdict::Genuine:
            return "genuine";
        case ProbeVerdict::Counterfeit:
            return "counterfeit";
        case ProbeVerdict::Damaged:
            return "damaged";
        case ProbeVerdict::Stopped:
            break;
    }
    return "stopped";
}

Phrase PastWhatItStores(CardFailure failure) {
    return failure == CardFailure::Wraps
               ? Say("card", "Recordings past that are written over earlier ones. Do not use it.")
               : Say("card", "Recordings past that are lost. Do not use it.");
}

const char* FailureName(CardFailure failure) {
    switch (failure) {
        case CardFailure::None:
            return "";
        case CardFailure::Wraps:
            return "wraps";
        case CardFailure::Lost:
            return "lost";
        case CardFailure::IoError:
            break;
    }
    return "io-error";
}

}  // namespace ostra
