#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace ostra {

// Firmware and drivers take a sector as a boot sector (a partition table, a FAT or exFAT boot
// sector) only when it carries this signature at byte 510.
inline void PutBootSignature(std::span<std::uint8_t> sector) {
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

// A card is never started from: the signature above promises x86 code, so where a computer
// jumps into one of our boot sectors it finds a halt, in a loop, rather than leftover bytes.
inline constexpr std::array<std::uint8_t, 3> kHaltForever{0xF4, 0xEB, 0xFD};  // hlt; jmp -3

}  // namespace ostra
