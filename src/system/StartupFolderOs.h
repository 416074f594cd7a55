#pragma once

// What StartupFolder.cpp and its per-system files (StartupFolderLinux.cpp,
// StartupFolderWindows.cpp, each with PerUserFolder) share. Internal to system/.

#include <string>

#include "common/Phrase.h"

namespace ostra::startup {

// The value of an environment variable; empty when it is not set.
std::string Environment(const char* name);

// Why there is no per-user folder, in terms of the variables PerUserFolder reads.
Phrase NoPerUserFolderReason();

}  // namespace ostra::startup
