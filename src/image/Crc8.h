#pragma once

#include <cstddef>
#include <cstdint>

namespace ostra {

// CRC-8/MAXIM (Dallas 1-Wire): reflected polynomial 0x8C, initial 0, no final xor.
// Check value: 0xA1 for "123456789".
std::uint8_t ComputeCrc8(const std::uint8_t* data, std::size_t count);

}  // namespace ostra
