#pragma once

#include <string>

namespace ostra {

// Where a card check keeps what it overwrites until it has put it back, ending in the native
// separator: "check-journal" in the per-user folder, so that the next check finds it after the
// program was killed or the computer restarted; the system's temporary folder where there is no
// per-user folder (a service without a home), or it cannot be made.
std::string CheckJournalFolder();

}  // namespace ostra
