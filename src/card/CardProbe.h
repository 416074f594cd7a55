#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <vector>
#include "common/Phrase.h"

#include "system/BlockDevice.h"

namespace ostra {

// The quick probe: is the whole card what it announces? It writes sectors tagged with their
// own offset at places spread over the announced capacity, writes enough after them to get
// past a card's own cache, reads them back and narrows down where the card stops storing.
// Every sector it overwrites is read first and written back at the end, last one first, so a
// card that stores what it is given keeps every byte it had.
//
// Spread: the places form a ruler whose distances cover every whole number of units (1 MiB on
// cards of 64 MiB and more) up to the card's size, so a card whose addresses wrap at a whole
// number of units always lands one tag on another; the real size is then found exactly, to
// the sector, whatever number it is.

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

struct ProbeOptions {
    // The run number of the tags (FillPatternSector): the caller draws it.
    std::uint64_t run = 0;
    // Written between the tags and their reading: more than a card's own cache holds.
    std::uint64_t cacheBytes = std::uint64_t{4} << 20;
};

struct ProbeProgress {
    std::function<void(std::uint64_t done, std::uint64_t total)> advanced;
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
// every cache and alone.
ProbeReport ProbeCard(BlockDevice& device, const ProbeOptions& options,
                      const ProbeProgress& progress = {});

}  // namespace ostra
