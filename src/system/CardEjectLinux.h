#pragma once

// The Linux eject's parts, apart so that tests can feed each one its own system. For the Linux
// files of system/ and their tests.

#include <string>
#include <vector>

#include "system/CardEject.h"

namespace ostra {

// The kernel's name of the block device mounted at root ("sdb1"), from a mount table and a
// sysfs tree; empty when root is no mount of a block device.
std::string BlockDeviceAt(const std::string& root, const std::string& mountInfoPath,
                          const std::string& sysfsRoot);

// Unmounts that block device's file system and powers off its drive, through UDisks2 on the
// system bus ($DBUS_SYSTEM_BUS_ADDRESS, when set, names another bus). A desktop's
// authentication agent may ask the user for a password meanwhile.
EjectOutcome EjectBlockDevice(const std::string& device);

// The processes with a file, a working or root directory or a mapped file on the file system
// mounted at root, as "name (process N)", from a proc tree; those the user may not look at
// are not seen.
std::vector<std::string> ProcessesUsing(const std::string& root, const std::string& procRoot);

}  // namespace ostra
