#pragma once

#include <cstdint>
#include <span>

namespace ostra {

// Sectors that say where they belong. The probe and the full check write them; what comes back
// tells a stored sector from one that landed at another address, was lost or was overwritten.
// Each check draws its own run number, so that sectors an earlier check left behind are never
// taken for this one's.
//
// A sector holds: "OSTRAOFS", its offset and the run (both 8 bytes, little-endian), then bytes
// drawn from the offset and the run, so that a sector cut or merged with another is no match.

// Fills sector (any whole number of 8 bytes, at least 24) for offset.
void FillPatternSector(std::span<std::uint8_t> sector, std::uint64_t offset, std::uint64_t run);

enum class SectorFinding {
    Own,      // the sector written at this offset
    Moved,    // a whole sector of this run written for another offset
    Foreign,  // anything else: lost, never written, or damaged
};

struct PatternRead {
    SectorFinding finding = SectorFinding::Foreign;
    std::uint64_t writtenFor = 0;  // the offset a Moved sector was written for
};

PatternRead ReadPatternSector(std::span<const std::uint8_t> sector, std::uint64_t offset,
                              std::uint64_t run);

// A run number of its own for a check about to start.
std::uint64_t FreshPatternRun();

}  // namespace ostra
