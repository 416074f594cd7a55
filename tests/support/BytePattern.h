#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostra::test {

// size bytes whose pattern differs with seed, so that one content is never taken for another.
inline std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 2654435761U + seed) >> 13);
    }
    return bytes;
}

}  // namespace ostra::test
