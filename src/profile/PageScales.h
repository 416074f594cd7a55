#pragma once

// How the profile page and the command-line description show a record's words, so that both
// say the same thing: the level scale and the compression choice.

#include <cstdint>

#include "profile/ProfileRecord.h"

namespace ostra {

// Levels and the motion sensitivity are words of 1..129 (sensitivity 2..128) shown as 0..100:
// (word * 100) >> 7, read as unsigned, as the page always has.
std::uint32_t LevelPercent(std::int32_t word);
// The word a level slider at percent stands for: the inverse of LevelPercent, one above.
std::int32_t LevelWord(int percent);

// The page's three compression buttons stand for the pair (Compression, CompressionGroup):
// choice = Compression + 3 * CompressionGroup - 4, and 0 when either word is 0.
std::int32_t CompressionChoice(const ProfileRecord& r);
// The inverse; no button checked (-1) gives Compression 0 and CompressionGroup 1 (signed,
// truncating division).
void SetCompressionChoice(ProfileRecord& r, int choice);

}  // namespace ostra
