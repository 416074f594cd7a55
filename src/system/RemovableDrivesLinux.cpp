// The running system's cards on Linux: the mounted removable media, found by the shared rule in
// the real mount table, sysfs and udev's links.
#include "system/MountTable.h"
#include "system/RemovableDrives.h"
#include "system/RemovableDrivesOs.h"

namespace ostra {

EntryLayout SystemEntryLayout() {
    return EntryLayout::RootLast;
}

std::vector<Drive> FindRemovableDrives() {
    return FindRemovableDrives("/sys", kMountTable, "/dev/disk");
}

}  // namespace ostra
