#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "card/CardProbe.h"
#include "system/FileSystem.h"

namespace ostra {

// The full check: the card's file system, as any user may use it, filled with files whose
// every sector holds its own place in the fill (FillPatternSector), read back past the cache,
// then removed (also when stopped or failed). It tells how much of the fill came back intact,
// lost or overwritten by another part of it, and how fast the card writes and reads.

struct FullCheckOptions {
    std::uint64_t run = 0;  // the tags' run number: the caller draws it
    // Each file of the fill holds at most this much (FAT32 holds files under 4 GiB).
    std::uint64_t fileBytes = std::uint64_t{1} << 30;
    // Drops what the system still caches of the card itself (not only of the files), where a
    // file system reaches the card through such a cache; may be empty. False: it could not.
    std::function<bool()> dropCardCache;
};

enum class FullCheckPhase { Writing, Reading, Removing };

struct FullCheckStatus {
    FullCheckPhase phase = FullCheckPhase::Writing;
    std::uint64_t doneBytes = 0;   // of this phase
    std::uint64_t totalBytes = 0;  // of this phase
    // Until the whole check ends, from the speed so far; nullopt until it can be told.
    std::optional<double> secondsLeft;
};

struct FullCheckProgress {
    std::function<void(const FullCheckStatus&)> advanced;
    std::function<bool()> stop;  // asked between pieces; true ends the check (files removed)
};

struct FullCheckReport {
    ProbeVerdict verdict = ProbeVerdict::Genuine;  // Counterfeit when any of the fill is bad
    CardFailure failure = CardFailure::None;       // what most of the bad part did
    std::uint64_t freeBytes = 0;                   // free on the card before the fill
    std::uint64_t filledBytes = 0;
    std::uint64_t intactBytes = 0;
    std::uint64_t lostBytes = 0;         // came back as something else, or could not be read
    std::uint64_t overwrittenBytes = 0;  // came back holding another part of the fill
    std::optional<std::uint64_t> firstBadOffset;  // in the fill, in the order it was written
    double writeBytesPerSecond = 0;
    double readBytesPerSecond = 0;
    Phrase errorText;           // why writing or reading failed, the system's words kept as such
    std::vector<Phrase> notes;  // what did not go as it should (a file not removed...)
};

// Fills the free space of the file system whose root folder is root ("/media/ann/CARD/",
// "E:\"), ending in the separator.
FullCheckReport FullCheckFolder(FileSystem& files, const std::string& root,
                                const FullCheckOptions& options,
                                const FullCheckProgress& progress = {});

// The SD speed class a sustained write speed meets: "V90", "V60", "V30 (U3)", "V10 (U1,
// Class 10)", "V6 (Class 6)", "Class 4", "Class 2", or "below Class 2".
Phrase SpeedClassOf(double writeBytesPerSecond);
// "12.5 MB/s": megabytes of a million bytes, as the speed classes count them.
Phrase SpeedText(double bytesPerSecond);
// "about 40 s left", "about 4 min left": the time left as a person would say it.
Phrase TimeLeftText(double seconds);

// The full check's verdict in the words of someone who only wants to record.
Phrase FullCheckVerdictText(const FullCheckReport& report);

}  // namespace ostra
