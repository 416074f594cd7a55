#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "card/OffsetPattern.h"
#include "support/SparseDevice.h"
#include "system/IoError.h"

namespace ostra::test {

// A card that announces more than it stores, as counterfeit cards do: past its real size its
// addresses wrap, its writes are lost (and read back as zeros), it reports errors, or it
// refuses writes with an error and reads back zeros. It may
// hold its last writes in a cache of its own, which answers reads until it lets them go, as a
// card's controller does. A genuine card (real size = announced) may fail a stretch of sectors
// instead, as a worn one does.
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
            if (const auto* cached = Cached(address)) {
                std::copy(cached->begin(), cached->end(), piece.begin());
            } else if (address < real_ || past_ == Past::Wraps) {
                store_.Read(address % real_, piece);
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
                cache_.emplace_back(address, std::vector<std::uint8_t>(piece.begin(), piece.end()));
                if (cache_.size() > cacheSectors) {
                    cache_.pop_front();
                }
            }
            if (address < real_ || past_ == Past::Wraps) {
                store_.Write(address % real_, piece);
            }
        }
    }

    void Flush() override {}

    // What the card really stores.
    SparseDevice& Store() { return store_; }

    std::size_t cacheSectors = 0;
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

    const std::vector<std::uint8_t>* Cached(std::uint64_t address) const {
        for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
            if (it->first == address) {
                return &it->second;
            }
        }
        return nullptr;
    }

    std::string name_ = "/dev/fake-card";
    std::uint64_t announced_;
    std::uint64_t real_;
    Past past_;
    int writes_ = 0;
    std::optional<int> pulledAt_;
    SparseDevice store_;
    std::deque<std::pair<std::uint64_t, std::vector<std::uint8_t>>> cache_;
};

}  // namespace ostra::test
