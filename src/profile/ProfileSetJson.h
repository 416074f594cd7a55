#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/Phrase.h"
#include "profile/ProfileRecord.h"

namespace ostra {

// The text form of a profile set: a JSON document with the eight profiles in slot order, each
// with its name (the tab text) and every word of its record in editing form. Words with choices
// say what they mean ("PAL 704x288", 25 frames per second, true); a word that names none of
// its choices is written as {"word": N}, so that nothing of a record is lost.

using ProfileNames = std::array<std::string, kProfileCount>;

// The name the text form gives a slot when no other is known: the tabs' own.
std::string DefaultProfileName(std::size_t slot);

// The document, UTF-8, ending in a newline.
std::string ProfileSetToJson(const ProfileTable& table, const ProfileNames& names);

// What reading a document gave: the table and names, or where and why it was refused.
struct ProfileSetReading {
    ProfileTable table{};
    ProfileNames names;
    // Empty when the document was read; otherwise where (a JSON pointer such as
    // "/profiles/3/fps", or "line 5" for broken JSON) and what is allowed.
    Phrase error;
};

// Reads a document strictly: every member of every profile, no other member, exactly eight
// profiles, whole 32-bit numbers, known choices. Comments (// and /* */) are accepted.
ProfileSetReading ProfileSetFromJson(std::string_view text);

}  // namespace ostra
