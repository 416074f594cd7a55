#pragma once

#include <cstdint>
#include <optional>

#include "card/SectorMath.h"

namespace ostra {

// The sectors a FAT (of FAT12/16/32 or exFAT) needs for clusters numbered from 2, with entries
// of bits.
constexpr std::uint32_t FatSectorsFor(std::uint64_t clusters, std::uint32_t bits,
                                      std::uint32_t sectorSize) {
    return static_cast<std::uint32_t>(CeilDiv(CeilDiv((clusters + 2) * bits, 8), sectorSize));
}

// The smallest FAT that holds an entry for every cluster of the layout it leads to, starting
// from firstGuess (which should be large enough): the FAT's size moves the first cluster, and
// with it how many clusters there are. layoutFor(fatSectors) gives a layout with a `clusters`
// member, or nothing when the card has no room for it.
template <class Layout, class LayoutFor>
std::optional<Layout> SettleFat(const LayoutFor& layoutFor, std::uint32_t bits,
                                std::uint32_t sectorSize, std::uint32_t firstGuess) {
    std::uint32_t fatSectors = firstGuess;
    std::optional<Layout> layout = layoutFor(fatSectors);
    for (int round = 0; layout && round < 64; ++round) {
        const std::uint32_t needed = FatSectorsFor(layout->clusters, bits, sectorSize);
        if (needed == fatSectors) {
            break;
        }
        if (needed < fatSectors) {
            // A smaller FAT leaves room for more clusters: taken only if it still holds them.
            std::optional<Layout> smaller = layoutFor(needed);
            if (!smaller || FatSectorsFor(smaller->clusters, bits, sectorSize) > needed) {
                break;
            }
            fatSectors = needed;
            layout = smaller;
        } else {
            fatSectors = needed;
            layout = layoutFor(fatSectors);
        }
    }
    return layout;
}

}  // namespace ostra
