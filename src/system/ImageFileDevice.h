#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "system/BlockDevice.h"

namespace ostra {

// A card image file taken as a whole card: the formatter writes it as it would a card, and
// tests check the result with the system's own tools. The file must exist, be a regular file
// and be whole sectors long; its length is the card's size. IoError names the path and why
// when it cannot be opened.
std::unique_ptr<BlockDevice> OpenImageFileDevice(const std::string& path,
                                                 std::uint32_t sectorSize = 512);

}  // namespace ostra
