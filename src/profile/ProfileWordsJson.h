#pragma once

#include <nlohmann/json_fwd.hpp>

#include "profile/ProfileRecord.h"

namespace ostra {

// One profile's words as a profile set in text form gives them, without the name: every member
// of kProfileFields, in its order, with its labels. `ostra-card inspect --json` shows a profile
// so too, so that whatever reads one reads the other.
nlohmann::ordered_json ProfileWordsJson(const ProfileRecord& editing);

}  // namespace ostra
