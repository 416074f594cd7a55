#include "common/Utf8.h"

#include <nlohmann/json.hpp>
#include <string>

namespace ostra {

// The JSON library's own check: a text it accepts is one the profile set's document can hold.
bool IsUtf8(std::string_view text) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

}  // namespace ostra
