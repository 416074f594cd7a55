#include "card/OffsetPattern.h"

#include <cstring>
#include <random>

namespace ostra {

namespace {

constexpr char kMagic[8] = {'O', 'S', 'T', 'R', 'A', 'O', 'F', 'S'};
constexpr std::size_t kHeadBytes = 24;

void PutLe64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint64_t GetLe64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

// SplitMix64: cheap, and every offset and run give a stream of their own.
std::uint64_t NextWord(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t Seed(std::uint64_t offset, std::uint64_t run) {
    return offset * 0xD1B54A32D192ED03ULL ^ run;
}

bool BodyMatches(std::span<const std::uint8_t> sector, std::uint64_t offset, std::uint64_t run) {
    std::uint64_t state = Seed(offset, run);
    for (std::size_t at = kHeadBytes; at + 8 <= sector.size(); at += 8) {
        if (GetLe64(sector.data() + at) != NextWord(state)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void FillPatternSector(std::span<std::uint8_t> sector, std::uint64_t offset, std::uint64_t run) {
    std::memcpy(sector.data(), kMagic, sizeof kMagic);
    PutLe64(sector.data() + 8, offset);
    PutLe64(sector.data() + 16, run);
    std::uint64_t state = Seed(offset, run);
    for (std::size_t at = kHeadBytes; at + 8 <= sector.size(); at += 8) {
        PutLe64(sector.data() + at, NextWord(state));
    }
}

PatternRead ReadPatternSector(std::span<const std::uint8_t> sector, std::uint64_t offset,
                              std::uint64_t run) {
    if (sector.size() < kHeadBytes || std::memcmp(sector.data(), kMagic, sizeof kMagic) != 0 ||
        GetLe64(sector.data() + 16) != run) {
        return {};
    }
    const std::uint64_t writtenFor = GetLe64(sector.data() + 8);
    if (!BodyMatches(sector, writtenFor, run)) {
        return {};
    }
    if (writtenFor == offset) {
        return {SectorFinding::Own, offset};
    }
    return {SectorFinding::Moved, writtenFor};
}

std::uint64_t FreshPatternRun() {
    std::random_device random;
    return std::uint64_t{random()} << 32 | random();
}

}  // namespace ostra
