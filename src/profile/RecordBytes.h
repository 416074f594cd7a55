#pragma once

#include <cstdint>

#include "profile/ProfileRecord.h"

namespace ostra {

// A record in a file: its 24 words in order, each little-endian, 96 bytes in all.
void StoreRecordBytes(const ProfileRecord& record, std::uint8_t* out);
ProfileRecord LoadRecordBytes(const std::uint8_t* in);

}  // namespace ostra
