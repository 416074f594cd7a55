#pragma once

#include <ctime>

namespace ostra {

// The local calendar time now, as the system's time zone has it.
std::tm LocalTimeNow();

}  // namespace ostra
