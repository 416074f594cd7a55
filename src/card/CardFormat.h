#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "card/FormatPlan.h"
#include "card/VolumeIdentity.h"
#include "system/BlockDevice.h"

namespace ostra {

struct FormatOptions {
    FileSystemChoice fileSystem = FileSystemChoice::Auto;
    std::string label;  // UTF-8; empty for none
    // The new volume's serial number, which is also the partition table's disk signature: the
    // caller draws it, so that a test can fix it.
    std::uint32_t serial = 0;
    VolumeStamp stamp;  // when the volume was made
    // Zeros over the whole card before the structures (otherwise only the structures are
    // written, and what lay in the clusters stays there, unreachable).
    bool erase = false;
};

struct FormatProgress {
    // Bytes of the card erased so far, after each piece of the erase.
    std::function<void(std::uint64_t done, std::uint64_t total)> erased;
    // Asked before each piece of the erase; true ends it there.
    std::function<bool()> stop;
};

struct FormatOutcome {
    FormatPlan plan;
    bool eraseStopped = false;  // the card is formatted, but erased only up to erasedBytes
    std::uint64_t erasedBytes = 0;
};

// The layout the card would get, its label checked against that file system; nothing is
// written. FormatRefused says why the card cannot be formatted so.
FormatPlan PlanCardFormat(const BlockDevice& device, const FormatOptions& options);

// Formats the whole card as one partition and one file system, as PlanCardFormat lays it out:
// the partition table's old copies are cleared first and the new table is written last, after
// the file system is on the card, so that a format cut short leaves no table that points at
// half a volume. A stopped erase still leaves a formatted card. FormatRefused before anything
// is written; IoError, naming the device, when a write fails.
FormatOutcome FormatCard(BlockDevice& device, const FormatOptions& options,
                         const FormatProgress& progress = {});

}  // namespace ostra
