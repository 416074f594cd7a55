#pragma once

#include <cstddef>

#include "profile/ProfileRecord.h"

namespace ostra {

// The profile that fills a slot before any file is read. slot: 0 to 7.
ProfileRecord MakeBuiltInProfile(std::size_t slot);

}  // namespace ostra
