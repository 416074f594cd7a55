#include "card/CardProbe.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "card/OffsetPattern.h"
#include "system/IoError.h"

namespace ostra {

namespace {

constexpr std::uint64_t kUnit = std::uint64_t{1} << 20;
// A card smaller than this many units is measured in smaller ones.
constexpr std::uint64_t kUnitsAtLeast = 64;
// Places tried at once while the edge of what a card stores is narrowed down.
constexpr std::uint64_t kPlacesPerRound = 64;

enum class Seen { Good, Moved, Lost, Error };

struct Look {
    Seen seen = Seen::Good;
    std::uint64_t writtenFor = 0;  // for Moved
    std::string error;             // for Error
};

bool Bad(const Look& look) {
    return look.seen != Seen::Good;
}

CardFailure FailureOf(const Look& look) {
    switch (look.seen) {
        case Seen::Good:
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
          size_(device.SizeBytes() / sector_ * sector_) {}

    ProbeReport Run() {
        ProbeReport report;
        report.announcedBytes = device_.SizeBytes();
        report.usableBytes = report.announcedBytes;
        try {
            Probe(report);
        } catch (const StopAsked&) {
            report.verdict = ProbeVerdict::Stopped;
            report.failure = CardFailure::None;
            report.firstBadOffset.reset();
            report.usableBytes = report.announcedBytes;
        } catch (...) {
            Restore(report);
            throw;
        }
        Restore(report);
        return report;
    }

  private:
    void Probe(ProbeReport& report) {
        const std::vector<std::uint64_t> places = RulerPlaces();
        total_ = 3 * places.size();
        PlanCacheFill();
        const std::vector<Look> looks = Try(places);

        std::size_t firstBad = places.size();
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (looks[i].seen == Seen::Moved) {
                return Wrapped(report, places[i], looks[i].writtenFor);
            }
            if (firstBad == places.size() && Bad(looks[i])) {
                firstBad = i;
            }
        }
        if (firstBad == places.size()) {
            return;  // genuine
        }
        const bool worksPastIt = std::any_of(looks.begin() + static_cast<long>(firstBad),
                                             looks.end(), [](const Look& l) { return !Bad(l); });
        if (firstBad == 0 || worksPastIt) {
            return Failed(report, ProbeVerdict::Damaged, places[firstBad], looks[firstBad]);
        }
        Narrow(report, places[firstBad - 1], places[firstBad], looks[firstBad]);
    }

    // Between the last place that stores (good) and the first that does not (bad), a round of
    // places at a time, down to the sector.
    void Narrow(ProbeReport& report, std::uint64_t good, std::uint64_t bad, Look badLook) {
        for (std::uint64_t left = (bad - good) / sector_; left > 1; left /= kPlacesPerRound + 1) {
            total_ += 3 * kPlacesPerRound;
        }
        while (bad - good > sector_) {
            const std::uint64_t span = bad - good;
            const std::uint64_t step =
                std::max<std::uint64_t>(sector_, span / (kPlacesPerRound + 1) / sector_ * sector_);
            std::vector<std::uint64_t> places;
            for (std::uint64_t at = good + step; at < bad; at += step) {
                places.push_back(at);
            }
            const std::vector<Look> looks = Try(places);
            for (std::size_t i = 0; i < places.size(); ++i) {
                if (looks[i].seen == Seen::Moved) {
                    return Wrapped(report, places[i], looks[i].writtenFor);
                }
                if (Bad(looks[i])) {
                    bad = places[i];
                    badLook = looks[i];
                    break;
                }
                good = places[i];
            }
        }
        Failed(report, ProbeVerdict::Counterfeit, bad, badLook);
    }

    // A tag written for `from` came back at `at`: the card stores each address at the address
    // modulo its real size, which therefore divides at - from. The smallest such distance that
    // still wraps is the real size: each prime factor is taken out while it does.
    void Wrapped(ProbeReport& report, std::uint64_t at, std::uint64_t from) {
        const std::uint64_t base = std::min(at, from);
        std::uint64_t units = (std::max(at, from) - base) / sector_;
        std::uint64_t kept = 0;  // a factor that had to stay: its other copies must too
        const std::vector<std::uint64_t> factors = PrimeFactors(units);
        total_ += factors.size();
        for (const std::uint64_t factor : factors) {
            Advance();
            if (factor != kept && Wraps(base, units / factor * sector_)) {
                units /= factor;
            } else {
                kept = factor;
            }
        }
        Look look;
        look.seen = Seen::Moved;
        Failed(report, ProbeVerdict::Counterfeit, units * sector_, look);
    }

    bool Wraps(std::uint64_t base, std::uint64_t distance) {
        const std::uint64_t far = base + distance;
        if (!Save(base) || !Save(far)) {
            return false;
        }
        try {
            WriteTag(far);
            WriteTag(base);
            device_.Flush();
        } catch (const IoError&) {
            return false;
        }
        const Look look = Examine(far);
        return look.seen == Seen::Moved && look.writtenFor == base;
    }

    void Failed(ProbeReport& report, ProbeVerdict verdict, std::uint64_t offset, const Look& look) {
        report.verdict = verdict;
        report.failure = FailureOf(look);
        report.firstBadOffset = offset;
        report.usableBytes = offset;
        report.errorText = look.error;
    }

    // Tags written at places, highest first (so that of two places that share a sector the
    // lower one's tag is what stays), then the cache fill, then all read back.
    std::vector<Look> Try(const std::vector<std::uint64_t>& places) {
        std::vector<Look> looks(places.size());
        std::vector<bool> saved(places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            saved[i] = Save(places[i], &looks[i].error);
            Advance();
        }
        for (std::size_t i = places.size(); i-- > 0;) {
            if (!saved[i]) {
                looks[i].seen = Seen::Error;
                continue;
            }
            try {
                WriteTag(places[i]);
            } catch (const IoError& error) {
                looks[i] = {Seen::Error, 0, error.Reason()};
            }
            Advance();
        }
        FillCache();
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (looks[i].seen != Seen::Error) {
                looks[i] = Examine(places[i]);
            }
            Advance();
        }
        return looks;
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

    // The places of the first round: every unit-th multiple of a units plus the last a units
    // (a = the square root of the units), whose differences are every number of units; and
    // the last sector.
    std::vector<std::uint64_t> RulerPlaces() const {
        const std::uint64_t units = std::max<std::uint64_t>(1, size_ / unit_);
        const auto step = static_cast<std::uint64_t>(std::ceil(std::sqrt(double(units))));
        std::set<std::uint64_t> places;
        for (std::uint64_t u = 0; u < units; u += step) {
            places.insert(u * unit_);
        }
        for (std::uint64_t i = 0; i < step && i < units; ++i) {
            places.insert((units - 1 - i) * unit_);
        }
        places.insert(size_ - sector_);
        return {places.begin(), places.end()};
    }

    // The cache fill lies low on the card, where every card stores, past its first unit; its
    // sectors are tags too, so a place inside it reads as itself.
    void PlanCacheFill() {
        const std::uint64_t start = unit_;
        const std::uint64_t room = size_ / 2 > start ? (size_ / 2 - start) / sector_ * sector_ : 0;
        cacheStart_ = start;
        cacheBytes_ = std::min(room, options_.cacheBytes / sector_ * sector_);
        if (cacheBytes_ != 0 && !Save(cacheStart_, nullptr, cacheBytes_)) {
            cacheBytes_ = 0;
        }
    }

    void FillCache() {
        try {
            if (cacheBytes_ != 0) {
                std::vector<std::uint8_t> fill(static_cast<std::size_t>(cacheBytes_));
                for (std::uint64_t at = 0; at < cacheBytes_; at += sector_) {
                    FillPatternSector({fill.data() + at, sector_}, cacheStart_ + at, options_.run);
                }
                device_.Write(cacheStart_, fill);
            }
            device_.Flush();
        } catch (const IoError&) {
            // What did not reach the card shows when the tags are read.
        }
    }

    void WriteTag(std::uint64_t at) {
        std::vector<std::uint8_t> sector(sector_);
        FillPatternSector(sector, at, options_.run);
        device_.Write(at, sector);
    }

    // Reads what lies at [at, at + bytes) before it is first overwritten. False when it cannot
    // be read (then it is not written either).
    bool Save(std::uint64_t at, std::string* error = nullptr, std::uint64_t bytes = 0) {
        if (bytes == 0) {
            bytes = sector_;
        }
        if (!savedPlaces_.insert({at, bytes}).second) {
            return true;
        }
        std::vector<std::uint8_t> before(static_cast<std::size_t>(bytes));
        try {
            device_.Read(at, before);
        } catch (const IoError& e) {
            savedPlaces_.erase({at, bytes});
            if (error != nullptr) {
                *error = e.Reason();
            }
            return false;
        }
        saved_.emplace_back(at, std::move(before));
        return true;
    }

    // Last saved first: what was saved first is what the card held before the probe, and it
    // must be the last written where two saves share a sector.
    void Restore(ProbeReport& report) {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            try {
                device_.Write(it->first, it->second);
            } catch (const IoError&) {
                // Past what a counterfeit card stores there was nothing to put back; anywhere
                // else (a card pulled out, a damaged one) the card lost what it held.
                if (report.verdict != ProbeVerdict::Counterfeit || it->first < report.usableBytes) {
                    report.notRestored.push_back(it->first);
                }
            }
        }
        saved_.clear();
        try {
            device_.Flush();
        } catch (const IoError&) {
            report.notRestored.push_back(0);
        }
        std::sort(report.notRestored.begin(), report.notRestored.end());
        report.notRestored.erase(std::unique(report.notRestored.begin(), report.notRestored.end()),
                                 report.notRestored.end());
    }

    void Advance() {
        if (progress_.stop && progress_.stop()) {
            throw StopAsked{};
        }
        done_ = std::min(done_ + 1, total_);
        if (progress_.advanced) {
            progress_.advanced(done_, total_);
        }
    }

    std::uint64_t Unit() const {
        if (size_ >= kUnitsAtLeast * kUnit) {
            return kUnit;
        }
        return std::max<std::uint64_t>(sector_, size_ / kUnitsAtLeast / sector_ * sector_);
    }

    BlockDevice& device_;
    const ProbeOptions& options_;
    const ProbeProgress& progress_;
    const std::uint64_t sector_;
    const std::uint64_t size_;
    const std::uint64_t unit_ = Unit();
    std::uint64_t cacheStart_ = 0;
    std::uint64_t cacheBytes_ = 0;
    std::set<std::pair<std::uint64_t, std::uint64_t>> savedPlaces_;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> saved_;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 1;
};

}  // namespace

ProbeReport ProbeCard(BlockDevice& device, const ProbeOptions& options,
                      const ProbeProgress& progress) {
    ProbeReport report = Prober(device, options, progress).Run();
    if (progress.advanced) {
        progress.advanced(1, 1);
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
