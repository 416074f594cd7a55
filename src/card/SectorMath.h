#pragma once

#include <cstdint>

namespace ostra {

constexpr std::uint64_t CeilDiv(std::uint64_t value, std::uint64_t unit) {
    return (value + unit - 1) / unit;
}

// The smallest multiple of unit at or above value.
constexpr std::uint64_t AlignUp(std::uint64_t value, std::uint64_t unit) {
    return CeilDiv(value, unit) * unit;
}

}  // namespace ostra
