#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostra::test {

// Where two images first differ, said in the layout's terms ("sector 4 (profile slot 3), word 4
// (Fps): expected 6, got 25"); empty when they are equal.
std::string FirstDifference(const std::vector<std::uint8_t>& expected,
                            const std::vector<std::uint8_t>& actual);

}  // namespace ostra::test
