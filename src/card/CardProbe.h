#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <vector>
#include "common/Phrase.h"

#include "card/CheckJournal.h"
#include "system/BlockDevice.h"
#include "system/FileSystem.h"

namespace ostra {

// The quick probe: is the whole card what it announces? It writes sectors tagged with their
// own offset at places spread over the announced capacity, gets past the card's own cache,
// reads them back and narrows down where the card stops storing, to the sector.
//
// Spread: the places form a ruler whose distances cover every whole number of units (1 MiB on
// cards of 64 MiB and more) up to the card's size, so a card whose addresses wrap at a whole
// number of units always lands one tag on another; the real size is then found exactly, to
// the sector, whatever number it is. A card whose addresses chain (stored, then lost, then
// wrapping onto the start) is searched again below where it wraps.
//
// Caches: a counterfeit card's controller may answer a read from what it still holds of the
// last writes (a buffer every write goes through, or a cache of only what lands past its real
// size, a slot per block), so a tag read back too soon proves nothing. The probe measures that
// cache first: it fills the top of the card in growing steps until what it wrote first is no
// longer served; the fill's sectors are tags too. A read then counts only once more than the
// cache holds has been written after its tag; proving that a card has no cache costs writing
// past the largest cache allowed for (kLargestCache).
//
// Nothing is lost: ProbeCard keeps every sector the probe overwrites in a journal on the
// computer's disk before it is overwritten (CheckJournal.h), puts it all back at the end, and
// first puts back what an earlier check of the card, killed midway, left on it.

enum class ProbeVerdict {
    Genuine,      // stores every sector it announces
    Counterfeit,  // stores only up to usableBytes; past that, see failure
    Damaged,      // fails at firstBadOffset, with sectors that work past it
    Stopped,      // asked to stop; every sector was put back
};

enum class CardFailure {
    None,
    Wraps,    // writes past the real size land on earlier sectors
    Lost,     // writes past the real size are lost
    IoError,  // the card reports an error there
};

// The largest cache of a card's controller the probe gets past.
inline constexpr std::uint64_t kLargestCache = std::uint64_t{1} << 30;

struct ProbeOptions {
    // The run number of the tags (FillPatternSector): the caller draws it.
    std::uint64_t run = 0;
    // Where the journal of what the probe overwrites goes; empty: CheckJournalFolder().
    std::string journalFolder;
    // The files of the journal; nullptr: the system's.
    FileSystem* files = nullptr;
    // The largest cache the probe gets past (tests of small cards allow for less).
    std::uint64_t largestCache = kLargestCache;
};

struct ProbeProgress {
    // How far the probe is (done of total, never going back), and the seconds left at the
    // speed so far (nullopt until it can be told).
    std::function<void(std::uint64_t done, std::uint64_t total, std::optional<double> secondsLeft)>
        advanced;
    std::function<bool()> stop;  // asked between steps; true ends the probe
};

struct ProbeReport {
    ProbeVerdict verdict = ProbeVerdict::Genuine;
    CardFailure failure = CardFailure::None;
    std::uint64_t announcedBytes = 0;
    std::uint64_t usableBytes = 0;
    std::optional<std::uint64_t> firstBadOffset;
    std::string errorText;  // the system's words where the card reported an error
    // Sectors inside the usable part that could not be written back (the card failed then).
    std::vector<std::uint64_t> notRestored;
    // Where the card's addresses were found to wrap onto its start; nullopt where they do not.
    std::optional<std::uint64_t> wrapsAtBytes;
    // What the card's controller was found to hold of the last writes past its real size (or of
    // every write); 0 where none was seen.
    std::uint64_t cacheBytes = 0;
    // What earlier checks of this card, cut short, had left on it and was put back first.
    std::vector<EarlierCheckPutBack> earlierChecks;
};

// "genuine", "counterfeit", "damaged", "stopped": the words of the command line's JSON and
// the card log.
const char* VerdictName(ProbeVerdict verdict);
// "wraps", "lost", "io-error"; "" for None.
const char* FailureName(CardFailure failure);

// What becomes of recordings past what a counterfeit card stores, and the advice: the words of
// both checks' verdicts.
Phrase PastWhatItStores(CardFailure failure);

// What the card does wrong is in the report, never raised. The device must be opened past
// every cache and alone. JournalFailed when what it would overwrite cannot be kept; IoError
// only where the journal could not be read again to put the card back.
ProbeReport ProbeCard(BlockDevice& device, const ProbeOptions& options,
                      const ProbeProgress& progress = {});

}  // namespace ostra
