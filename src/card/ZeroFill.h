#pragma once

#include <cstdint>
#include <functional>

#include "system/BlockDevice.h"

namespace ostra {

// Writes zeros over size bytes from offset (whole sectors), a piece at a time. Before each
// piece stop() is asked (when given) and ends the fill; after each, advanced(bytes of that
// piece) is told. False when stopped.
bool ZeroFill(BlockDevice& device, std::uint64_t offset, std::uint64_t size,
              const std::function<bool()>& stop = {},
              const std::function<void(std::uint64_t)>& advanced = {});

}  // namespace ostra
