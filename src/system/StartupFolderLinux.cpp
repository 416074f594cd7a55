#include <string>
#include <utility>

#include "system/StartupFolder.h"
#include "system/StartupFolderOs.h"

namespace ostra {

std::string PerUserFolder() {
    // The XDG rule: a relative value is to be ignored; so is a relative home.
    for (const auto& [variable, below] :
         {std::pair{"XDG_DATA_HOME", ""}, std::pair{"HOME", "/.local/share"}}) {
        const std::string base = startup::Environment(variable);
        if (!base.empty() && base.front() == '/') {
            return base + below + "/OstraManager";
        }
    }
    return {};
}

Phrase startup::NoPerUserFolderReason() {
    return Say("system", "neither XDG_DATA_HOME nor HOME is set to a full path");
}

}  // namespace ostra
