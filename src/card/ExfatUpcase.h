#pragma once

#include <cstdint>
#include <vector>

namespace ostra {

// The up-case table a new exFAT volume carries, by which names are compared without regard to
// case: every character of the Basic Multilingual Plane, in the compressed form (a run of
// characters that stay as they are is 0xFFFF and the run's length), the first 128 written
// out in full, as readers that know only those expect.
const std::vector<std::uint8_t>& ExfatUpcaseTable();

// The checksum its directory entry carries.
std::uint32_t ExfatUpcaseChecksum();

}  // namespace ostra
