#pragma once

#include <string>

namespace ostra {

// After a card is written it is made safe to pull out: its file system unmounted and, where it
// sits in a USB reader, the reader powered off. Linux asks the disk service (UDisks2) on the
// system bus, as a desktop's own eject does; Windows locks, dismounts and ejects the volume.
struct EjectOutcome {
    bool ejected = false;
    std::string reason;  // why not, in the system's words; empty when ejected
};

// Ejects the card whose file system is mounted at root (as the drive list gives it).
EjectOutcome EjectCard(const std::string& root);

// The parts, apart so that tests can feed each one its own system:
// the kernel's name of the block device mounted at root ("sdb1"), from a mount table and a
// sysfs tree; empty when root is no mount of a block device.
std::string BlockDeviceAt(const std::string& root, const std::string& mountInfoPath,
                          const std::string& sysfsRoot);
// Unmounts that block device's file system and powers off its drive, through UDisks2 on the
// system bus ($DBUS_SYSTEM_BUS_ADDRESS, when set, names another bus).
EjectOutcome EjectBlockDevice(const std::string& device);

// What the user is told when a card was written but could not be ejected.
std::string EjectFailedMessage(const EjectOutcome& outcome);

}  // namespace ostra
