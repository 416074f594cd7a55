#pragma once

#include <cstdint>
#include <string_view>

namespace ostra {

// The recorder's number rule for settings text (config.ini's [InitFile], v.txt): decimal
// digits in order, wrapping modulo 2^32, up to the first character that is not 0 to 9.
struct DecimalDigits {
    std::uint32_t value = 0;  // of the digits before the first other character
    bool allDigits = true;    // no other character came (an empty text is all digits, 0)
};

inline DecimalDigits ReadDecimalDigits(std::string_view text) {
    DecimalDigits result;
    for (char c : text) {
        if (c < '0' || c > '9') {
            result.allDigits = false;
            return result;
        }
        result.value = result.value * 10U + static_cast<std::uint32_t>(c - '0');
    }
    return result;
}

}  // namespace ostra
