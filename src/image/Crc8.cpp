/*
 * Computes the checksum one byte at a time from a table worked out at compile time, so calls need
 * no set-up and share no changing state.
 */
#include "image/Crc8.h"

#include <array>

namespace ostra {

namespace {

// Byte-wise table of the bit-by-bit definition: identical results, an eighth of the work.
constexpr std::array<std::uint8_t, 256> MakeTable() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        std::uint8_t crc = 0;
        std::uint8_t byte = static_cast<std::uint8_t>(value);
        for (int bit = 0; bit < 8; ++bit) {
            // Bits go in lowest first: for value 128 only the last round sees a set bit, so its
            // entry is 0x8C itself.
            const bool low = ((crc ^ byte) & 1U) != 0;
            crc = static_cast<std::uint8_t>(crc >> 1);
            if (low) {
                crc ^= 0x8C;
            }
            byte = static_cast<std::uint8_t>(byte >> 1);
        }
        table[value] = crc;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kTable = MakeTable();

}  // namespace

std::uint8_t ComputeCrc8(const std::uint8_t* data, std::size_t count) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The remainder is as wide as the index, so the lookup takes up all of it.
        crc = kTable[crc ^ data[i]];
    }
    return crc;
}

}  // namespace ostra
