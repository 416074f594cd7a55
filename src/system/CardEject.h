#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/Phrase.h"

namespace ostra {

// After a card is written it is made safe to pull out: its file system unmounted and, where it
// sits in a USB reader, the reader powered off. Linux asks the disk service (UDisks2) on the
// system bus, as a desktop's own eject does; Windows locks, dismounts and ejects the volume.

// Why a card could not be ejected; each cause has its own advice for the user.
enum class EjectFailure {
    NotAllowed,     // the system may not let this user eject it
    Busy,           // a program still uses it
    NoDiskService,  // nothing answers for the disk service
    NoSystemBus,    // the disk service cannot even be asked
    Other,
};

struct EjectOutcome {
    bool ejected = false;
    std::string reason;  // why not, in the system's words; empty when ejected
    EjectFailure cause = EjectFailure::Other;
    // When busy: the programs that use the card, as "name (process N)", where the system tells.
    std::vector<std::string> users;

    static EjectOutcome Done() { return {true, {}, EjectFailure::Other, {}}; }
    static EjectOutcome Failed(std::string why, EjectFailure cause = EjectFailure::Other) {
        return {false, std::move(why), cause, {}};
    }
};

// Ejects the card whose file system is mounted at root (as the drive list gives it). Nothing of
// this process may hold the card any more: no open file, no working directory on it. A card
// that is busy is asked again for a short while, as a desktop's indexer lets go within moments.
EjectOutcome EjectCard(const std::string& root);

// Runs eject, and again while the card is busy, for a short, bounded while: a desktop's indexer
// or thumbnailer lets go of a new card within a second or two.
EjectOutcome AskWhileBusy(const std::function<EjectOutcome()>& eject);

// root without its trailing separators ("/media/card", "E:").
std::string WithoutSeparator(std::string root);

// What the user is told when a card was written but could not be ejected: the cause and what
// to do about it.
Phrase EjectFailedMessage(const EjectOutcome& outcome);

}  // namespace ostra
