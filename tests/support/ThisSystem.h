#pragma once

// What the tests expect of the system they run on, where systems differ: ThisSystemLinux.cpp
// and ThisSystemWindows.cpp, the one for the target built.

#include <string>

namespace ostra::test {

// Whether the drive list puts a drive's root first, as Explorer does, rather than last.
extern const bool kDriveRootFirst;

// Whether a replacement (written beside its file and renamed over it) is claimed against other
// writers while it is written. Windows cannot rename a file that is held open, so there it is not.
extern const bool kReplacementClaimed;

// Whether this process holds anything under folder: an open file or its working directory. A
// real unmount fails with "target is busy" exactly then, so the fake disk services ask this.
// Seen on Linux only; elsewhere nothing is.
bool HoldsAnythingUnder(const std::string& folder);

}  // namespace ostra::test
