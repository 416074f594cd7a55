#pragma once

#include <string_view>

namespace ostra {

// True when text is well-formed UTF-8: no overlong forms, surrogates or code points past
// U+10FFFF, and nothing cut short.
bool IsUtf8(std::string_view text);

}  // namespace ostra
