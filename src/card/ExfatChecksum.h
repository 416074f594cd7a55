#pragma once

#include <cstdint>

namespace ostra {

// exFAT's checksums (of the boot region, of the up-case table) rotate the sum right by one bit
// and add each byte.
constexpr std::uint32_t AddToExfatChecksum(std::uint32_t sum, std::uint8_t byte) {
    return ((sum & 1) != 0 ? 0x80000000u : 0) + (sum >> 1) + byte;
}

}  // namespace ostra
