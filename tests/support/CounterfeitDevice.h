#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "card/OffsetPattern.h"
#include "support/SparseDevice.h"
#include "system/IoError.h"

namespace ostra::test {

// A card that announces more than it stores, as counterfeit cards do: past its real size its
// addresses wrap (at the real size, or further on with a lost stretch between: chained), its
// writes are lost (and read back as zeros), it reports errors, or it refuses writes with an
// error and reads back zeros. Its controller may keep the last writes in a buffer that every
// write goes through, or keep what lands where nothing is stored in a cache of a slot per block
// (number modulo the slots), which answers only for that block or for any block of the slot;
// both answer reads until they let go, as a card's controller does. A genuine card (real size =
// announced) may fail a stretch of sectors instead, as a worn one does.
class CounterfeitDevice : public BlockDevice {
  public:
    enum class Past { Wraps, Lost, Fails, RefusesWrites };

    CounterfeitDevice(std::uint64_t announced, std::uint64_t real, Past past,
                      std::uint32_t sector = 512)
        : announced_(announced), real_(real), past_(past), store_(real, sector) {}

    const std::string& Name() const override { return name_; }
    std::uint64_t SizeBytes() const override { return announced_; }
    std::uint32_t SectorSize() const override { return store_.SectorSize(); }

    void Read(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        CheckSectorRange(*this, offset, buffer.size());
        const std::uint32_t sector = SectorSize();
        for (std::size_t at = 0; at < buffer.size(); at += sector) {
            const auto piece = buffer.subspan(at, sector);
            const std::uint64_t address = offset + at;
            CheckFailing(address);
            const auto buffered = buffer_.find(address);
            const std::optional<std::uint64_t> where = Where(address);
            if (buffered != buffer_.end()) {
                std::copy(buffered->second.second.begin(), buffered->second.second.end(),
                          piece.begin());
            } else if (where) {
                store_.Read(*where, piece);
            } else if (const std::vector<std::uint8_t>* held = SlotAnswer(address)) {
                std::copy(held->begin(), held->end(), piece.begin());
            } else if (earlierRun) {
                FillPatternSector(piece, address, *earlierRun);
            } else {
                std::fill(piece.begin(), piece.end(), 0);
            }
        }
    }

    void Write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        CheckSectorRange(*this, offset, data.size());
        CheckFailing(offset);
        ++writes_;
        const std::uint32_t sector = SectorSize();
        for (std::size_t at = 0; at < data.size(); at += sector) {
            const auto piece = data.subspan(at, sector);
            const std::uint64_t address = offset + at;
            CheckFailing(address);
            if (past_ == Past::RefusesWrites && address >= real_) {
                throw IoError(name_, "Input/output error");
            }
            if (cacheSectors != 0) {
                const std::uint64_t turn = ++turns_;
                buffer_[address] = {turn, std::vector<std::uint8_t>(piece.begin(), piece.end())};
                order_.emplace_back(address, turn);
                if (order_.size() > cacheSectors) {
                    const auto [oldest, itsTurn] = order_.front();
                    order_.pop_front();
                    const auto it = buffer_.find(oldest);
                    if (it != buffer_.end() && it->second.first == itsTurn) {
                        buffer_.erase(it);
                    }
                }
            }
            if (const std::optional<std::uint64_t> where = Where(address)) {
                store_.Write(*where, piece);
            } else if (slotSectors != 0) {
                slots_.resize(slotSectors);
                slots_[address / sector % slotSectors] = {
                    address, std::vector<std::uint8_t>(piece.begin(), piece.end())};
            }
        }
    }

    void Flush() override {}

    // What the card really stores.
    SparseDevice& Store() { return store_; }

    // The buffer every write goes through, in sectors; 0: none.
    std::size_t cacheSectors = 0;
    // The cache of what lands where nothing is stored, in slots of a sector; 0: none. A slot
    // answers only for the block it holds, or (slotAnswersAny) for any block of the slot.
    std::size_t slotSectors = 0;
    bool slotAnswersAny = false;
    // Chained: with Past::Wraps, addresses wrap here, and [real, wrapAt) is lost.
    std::optional<std::uint64_t> wrapAt;
    // Past the real size, a card that loses its writes gives back what an earlier check left
    // there, killed before it could put the card back: that check's tags, each in its place.
    std::optional<std::uint64_t> earlierRun;
    // Pulled out after this many more writes: every read and write fails from then on.
    void PullOutAfter(int writes) { pulledAt_ = writes_ + writes; }
    // [first, end): sectors that fail on a card that is genuine but worn.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> failing;

  private:
    void CheckFailing(std::uint64_t address) const {
        if (pulledAt_ && writes_ >= *pulledAt_) {
            throw IoError(name_, "No such device");
        }
        const bool worn = failing && address >= failing->first && address < failing->second;
        if (worn || (past_ == Past::Fails && address >= real_)) {
            throw IoError(name_, "Input/output error");
        }
    }

    // Where the card stores an address; nowhere past its real size, unless it wraps there.
    std::optional<std::uint64_t> Where(std::uint64_t address) const {
        if (address < real_) {
            return address;
        }
        if (past_ == Past::Wraps && real_ != 0) {
            const std::uint64_t wrapped = address % wrapAt.value_or(real_);
            if (wrapped < real_) {
                return wrapped;
            }
        }
        return std::nullopt;
    }

    const std::vector<std::uint8_t>* SlotAnswer(std::uint64_t address) const {
        if (slots_.empty()) {
            return nullptr;
        }
        const auto& [held, bytes] = slots_[address / SectorSize() % slotSectors];
        if (bytes.empty() || (!slotAnswersAny && held != address)) {
            return nullptr;
        }
        return &bytes;
    }

    std::string name_ = "/dev/fake-card";
    std::uint64_t announced_;
    std::uint64_t real_;
    Past past_;
    int writes_ = 0;
    std::optional<int> pulledAt_;
    SparseDevice store_;
    // The buffer: each address's last write and its turn, and the turns in order.
    std::map<std::uint64_t, std::pair<std::uint64_t, std::vector<std::uint8_t>>> buffer_;
    std::deque<std::pair<std::uint64_t, std::uint64_t>> order_;
    std::uint64_t turns_ = 0;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> slots_;
};

}  // namespace ostra::test
