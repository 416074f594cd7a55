#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "common/SaidError.h"
#include "system/BlockDevice.h"
#include "system/FileSystem.h"

namespace ostra {

// What a check overwrites on a card is kept on the computer's disk before the card is written,
// so that a check that is killed, crashes or loses its card midway never costs the card its
// data: the next check of that card puts it back.
//
// The journal is one file per check, "check-<run>.journal" in a folder of the user's: a head
// that names the card's size, sector size and the check's run number (the tags it writes carry
// it), then one record per batch of writes holding the sectors as they were before, each closed
// by a checksum and made durable before the first write of its batch reaches the card. A record
// cut short (the program killed while adding it) ends what is read: its writes never began.
//
// Putting back reads the journal from its start: sectors that held a tag of the check's own
// when they were saved are passed over (a card whose addresses wrap had one of its sectors
// overwritten through another address before that one was saved; the sector's own content was
// saved first, under that other address). An earlier check's journal is put back only where the
// card still holds that check's tags, so what was written to the card since (used in a camera
// or a computer in between) stays, and a journal of another card of the same size puts nothing
// on this one.

// The journal could not be written: nothing more was written to the card. Not an IoError of the
// card's, so the probe does not take it for the card failing.
class JournalFailed : public SaidError {
  public:
    using SaidError::SaidError;
};

// The card as the probe sees it: every sector is saved in the journal before it is first
// written. Reads and everything else go straight to the card.
class JournaledDevice : public BlockDevice {
  public:
    // JournalFailed when the journal cannot be made.
    JournaledDevice(BlockDevice& card, FileSystem& files, std::string journalPath,
                    std::uint64_t run);

    const std::string& Name() const override { return card_.Name(); }
    std::uint64_t SizeBytes() const override { return card_.SizeBytes(); }
    std::uint32_t SectorSize() const override { return card_.SectorSize(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
    void Write(std::uint64_t offset, std::span<const std::uint8_t> data) override;
    void Flush() override { card_.Flush(); }
    // A piece whose sectors cannot be read first is not written, and fails with the reason.
    std::vector<std::string> WriteEach(std::span<const Piece> pieces) override;

    // Puts every saved sector back; those at or past overTagsFrom only where they held more
    // than zeros and the card holds what the check wrote there (past a counterfeit card's usable
    // size, where its addresses do not wrap, nothing written stays). The offsets of sectors that
    // could not be, sorted.
    std::vector<std::uint64_t> PutBack(
        std::uint64_t overTagsFrom = std::numeric_limits<std::uint64_t>::max());
    // Removes the journal: the card is whole again, or what did not go back was never stored.
    void Forget();

    const std::string& JournalPath() const { return path_; }

  private:
    bool Saved(std::uint64_t sector) const;
    void MarkSaved(std::uint64_t first, std::uint64_t end);

    BlockDevice& card_;
    FileSystem& files_;
    std::string path_;
    std::uint64_t run_;
    // Saved sectors as [first, end) stretches of sector numbers, by first.
    std::map<std::uint64_t, std::uint64_t> saved_;
};

// What putting back an earlier check's journal did.
struct EarlierCheckPutBack {
    std::string journal;                // its path
    std::uint64_t sectorsPutBack = 0;   // that still held the check's tags
    std::vector<std::uint64_t> failed;  // offsets the card would not take back
};

// The journal of a check of run in folder.
std::string CheckJournalPath(const std::string& folder, std::uint64_t run);

// Puts back what each earlier check of a card of this size left in folder, where the card
// still holds that check's tags, and removes each journal put back whole. A journal whose tags
// this card does not hold belongs to another card and stays.
std::vector<EarlierCheckPutBack> PutBackEarlierChecks(BlockDevice& card, FileSystem& files,
                                                      const std::string& folder);

}  // namespace ostra
