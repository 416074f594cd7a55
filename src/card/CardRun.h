#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "card/CardWrite.h"
#include "card/WholeCardCheck.h"
#include "card/WholeCardFormat.h"
#include "image/CardWriter.h"
#include "system/RemovableDrives.h"

namespace ostra {

// A run of many cards: every card put in after the start is written with the same profiles and
// choices, read back and ejected, each with the computer's clock at its own write. The window's
// dialog and `ostra-card provision` share these rules; each runs the cards' work on threads of
// its own and keeps one log.

enum class CardResult { Written, Failed, Skipped };

// What became of one card: a row of the list and of the log.
struct CardRecord {
    Drive drive;
    CardResult result = CardResult::Failed;
    ClockFields started;  // the computer's clock when the card's turn came
    // What the write had to say, in the words the user would have been shown: why it failed or
    // was skipped, or what a written card's profiles needed changed.
    Phrase messages;
    // Written only: the clock in the image, the digest of the profile set in it (as
    // WriteOutcome has it) and, with the firmware, its version.
    ClockFields clock;
    std::string profileDigest;
    std::string firmwareVersion;
    // Whether the card was ejected, or why not (EjectFailedMessage); empty when not tried.
    bool ejected = false;
    Phrase ejectProblem;
};

// What every card of a run shares, and how the run reaches the computer's clock and the eject.
struct CardJob {
    // The table, controls, start-up folder and settings; path and clock are the card's own.
    WriteRequest request;
    std::function<ClockFields()> now;
    CardEjector eject;
    // "Format each card first": the card whose root is given found whole and formatted so,
    // before its write; empty when the cards are written as they come. Runs on the card's
    // thread.
    std::function<WholeCardFormatted(const std::string& root, const FormatOptions& options)> format;
    // "Check each card first (quick)": the card whose root is given found whole and probed,
    // before its format and write; a card that is not genuine is never written. Empty when the
    // cards are not checked. Runs on the card's thread.
    std::function<WholeCardProbed(const std::string& root)> check;
};

// A card's format in a run: the file system the SD rules give it, its own label, the serial
// given and the clock of now.
FormatOptions RunFormatOptions(const Drive& card, std::uint32_t serial, const ClockFields& now);
// A serial for a card's new volume, drawn where the run can be told of it (ExpectReturn) before
// the card is formatted.
std::uint32_t FreshSerial();

// Writes kCardImageFile at the card's root with the clock of this moment, reads it back and
// ejects the card. Runs on a thread of its own: it touches nothing but the card and its inputs.
// With job.check the card is probed first, and only a genuine one goes on where the system
// mounts it again; one that is not is ejected unwritten, its messages saying why. With
// job.format the card is formatted next, its new volume taking serial, and written where the
// system mounts it again; a card the system does not mount again fails.
CardRecord WriteOneCard(const CardJob& job, const Drive& card, FileSystem& files,
                        const WriteProgress& progress = {}, std::uint32_t serial = 0);
// A card written earlier in this run is only ejected.
CardRecord SkipCard(const CardJob& job, const Drive& card);

// Which cards a run takes, and how far it has come. Cards are told apart by their root while
// they are mounted, and by their volume id (and serial, where the system tells) across being
// taken out and put back.
class CardRun {
  public:
    // present: the cards that were there at the start; they are never taken. target: the
    // number of cards to write; 0 for no end.
    CardRun(const std::vector<Drive>& present, std::size_t target);

    struct Arrival {
        Drive drive;
        bool alreadyWritten = false;  // written earlier in this run: to be skipped
        // Left alone: the cards written and those on their way already make the target. Taken
        // out and put back, it arrives again.
        bool notNeeded = false;
    };
    // The cards in now that were not there the last time, in the order of now. A card taken out
    // and put back arrives again. Every arrival to be written or skipped is on its way until
    // its record comes.
    std::vector<Arrival> Update(const std::vector<Drive>& now);
    // A card's work has ended.
    void Record(const CardRecord& record);
    // A card on its way is being formatted: the volume of this id ("1A2B-3C4D") that the
    // system mounts is that card come back, not one put in.
    void ExpectReturn(const std::string& volumeId);
    // The card expected back under volumeId has ended its work under another id (checked,
    // then formatted): a volume of that id mounted from now on is a card put in.
    void ReturnEnded(const std::string& volumeId);

    std::size_t Written() const { return written_; }
    std::size_t Failed() const { return failed_; }
    std::size_t Skipped() const { return skipped_; }
    std::size_t Target() const { return target_; }
    // True once the target is met: no new card is taken, while those on their way finish.
    bool TargetReached() const { return target_ != 0 && written_ >= target_; }
    // "7 written, 1 failed", with skipped cards and the target when there are any.
    Phrase CountText() const;

  private:
    std::set<std::string> mounted_;
    std::set<std::string> writtenIds_;
    std::set<std::string> returning_;
    std::size_t target_ = 0;
    std::size_t writing_ = 0;
    std::size_t written_ = 0;
    std::size_t failed_ = 0;
    std::size_t skipped_ = 0;
};

// "2026-12-17 13:45:02"
std::string ClockText(const ClockFields& clock);

}  // namespace ostra
