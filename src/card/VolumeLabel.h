#pragma once

#include <string>

namespace ostra {

// The longest label either file system holds: 11 characters (UTF-16 units on exFAT).
inline constexpr std::size_t kVolumeLabelLength = 11;

// The label (UTF-8) as a FAT volume holds it: ASCII letters folded to upper case, as FAT
// expects, padded with spaces to 11 bytes; empty when the label is empty or all spaces.
// FormatRefused, naming the label and the rule, when it is longer than 11 characters, begins
// with a space, or holds a character a FAT short name may not (anything beyond ASCII among
// them, as the code page a reader would use is unknown).
std::string FatVolumeLabel(const std::string& utf8);

// The label as exFAT holds it: UTF-16, up to 11 units. FormatRefused when the label is not
// UTF-8, is longer, or holds a control character or one of " * / : < > ? \ |.
std::u16string ExfatVolumeLabel(const std::string& utf8);

}  // namespace ostra
