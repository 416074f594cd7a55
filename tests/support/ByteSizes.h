#pragma once

#include <cstdint>

namespace ostra::test {

inline constexpr std::uint64_t kKiB = 1024;
inline constexpr std::uint64_t kMiB = kKiB << 10;
inline constexpr std::uint64_t kGiB = kMiB << 10;

}  // namespace ostra::test
