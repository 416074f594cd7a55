#include "support/ThisSystem.h"

namespace ostra::test {

const bool kDriveRootFirst = true;
const bool kReplacementClaimed = false;

// Windows has no simple view of a process's open files; the fake disk services see none.
bool HoldsAnythingUnder(const std::string&) {
    return false;
}

}  // namespace ostra::test
