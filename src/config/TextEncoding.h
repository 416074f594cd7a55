#pragma once

#include <string>

namespace ostra {

// The core keeps every text as the bytes it read. Shown or logged, valid UTF-8 stays as it is
// and anything else is read as Windows code page 1251, the code page of the recorder's Cyrillic
// labels (as config.ini may hold them).
std::string TextAsUtf8(const std::string& bytes);

}  // namespace ostra
