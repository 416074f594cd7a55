#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/SaidError.h"
#include "system/BlockDevice.h"

namespace ostra {

// A card reached whole, to be formatted: every partition and file system on it goes. So only a
// card the drive list would offer is reached, it is named in the question by its label, size
// and device, and nothing of the system's holds it while it is written. Linux asks the disk
// service (UDisks2) to unmount it and to open it, as an ordinary user may with the system's
// usual permission; Windows locks and dismounts its volumes and opens the disk, which takes an
// administrator.

// What a card is reached whole for; every refusal says what was not done.
enum class CardTask { Format, Check };

// Why the card was not formatted or checked: "/dev/sdb is not formatted: why". One pattern per
// task, so that each reason is written (and translated) once for both.
inline Phrase Refusal(const std::string& card, CardTask task, const Phrase& why) {
    return (task == CardTask::Check ? Say("system", "%1 is not checked: %2")
                                    : Say("system", "%1 is not formatted: %2"))
        .With(card, why);
}

// What the card's layout and volume are called when it is given back: new after a format.
inline Phrase LayoutAfter(CardTask task) {
    return task == CardTask::Format ? Say("system", "the card's new layout")
                                    : Say("system", "the card again");
}
inline Phrase VolumeAfter(CardTask task) {
    return task == CardTask::Format ? Say("system", "the card's new volume")
                                    : Say("system", "the card's volume");
}

struct WholeCard {
    // The whole disk as the system names it: "/dev/sdb", "\\.\PhysicalDrive2".
    std::string device;
    std::string label;  // its volume's label; empty when it has none
    std::uint64_t bytes = 0;
    std::uint32_t sectorSize = 0;
    // Its volume's id as the disk service shows it, by which the volume is mounted again
    // after a check; empty when it has none (and on Windows, which mounts it by itself).
    std::string volumeId;
    CardTask task = CardTask::Format;
};

// Why a card may not be reached whole, for the user: not a card the drive list would offer, a
// disk of the system's, busy, read-only, pulled out, not allowed, no disk service. Nothing on
// the card was changed.
class CardRefused : public SaidError {
  public:
    using SaidError::SaidError;
};

// The card behind what the user named: the folder (or drive root) a card is mounted at, or its
// device or one of its partitions. CardRefused says why it is no card to format.
WholeCard FindWholeCard(const std::string& card, CardTask task = CardTask::Format);

// What became of the card once it was given back to the system.
struct CardReturned {
    std::string mountPoint;  // where the system mounted the new volume; empty when it did not
    // What did not go as it should afterwards (the card is formatted all the same).
    std::vector<Phrase> notes;
};

// The card open for the format, alone: no file system of it mounted, nothing else writing it.
class OpenedCard {
  public:
    virtual ~OpenedCard() = default;
    virtual BlockDevice& Device() = 0;
    // Lets go of the card and has the system take in its new volume: volumeId is the new file
    // system's id as the system shows it ("1A2B-3C4D"), by which it is told from what was there.
    virtual CardReturned Return(const std::string& volumeId) = 0;
};

// Makes what is read next from the file system mounted at root come from the card, not from the
// system's cache of the card itself: a file system in user space (FUSE) reads the card through
// that cache, which keeps what it wrote. Asks the disk service to open the card to read, only
// for such a file system. False when it could not.
bool DropCardCache(const std::string& root);

// Unmounts the card's file systems and opens it whole, exclusively and past every cache.
// CardRefused says why not; the card must still be the one FindWholeCard described.
std::unique_ptr<OpenedCard> OpenWholeCard(const WholeCard& card);

}  // namespace ostra
