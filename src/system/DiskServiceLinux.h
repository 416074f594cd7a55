#pragma once

// The disk service (UDisks2) on the system bus, as the Linux files of system/ reach it: the
// eject and the whole card's access ask it the same way. Internal to system/.

#include <memory>
#include <string>
#include <vector>

#include "system/CardEject.h"

namespace ostra::udisks {

inline constexpr const char* kBlock = "org.freedesktop.UDisks2.Block";
inline constexpr const char* kFilesystem = "org.freedesktop.UDisks2.Filesystem";
inline constexpr const char* kDrive = "org.freedesktop.UDisks2.Drive";
inline constexpr const char* kPartition = "org.freedesktop.UDisks2.Partition";

// The service's object of the block device the kernel calls name ("sdb1"): what is not a
// letter, a digit or '_' is written as _XX, as the service names its objects.
std::string BlockObject(const std::string& name);

// Why the service did not do what was asked, in its words, and of which kind.
struct Failure {
    std::string reason;
    EjectFailure cause = EjectFailure::Other;
};

// One connection to the system bus ($DBUS_SYSTEM_BUS_ADDRESS, when set, names another bus).
// Each call returns false and sets LastFailure() when it failed. Calls that may need the
// user's permission let a desktop's authentication agent ask for a password, and wait as long
// as a person may take to answer.
class Bus {
  public:
    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    bool Open() const;
    // Why it did not open: no bus, or a build without a way to reach the service.
    Failure OpenFailure() const;

    // method with empty options (a{sv}).
    bool Call(const std::string& path, const char* interface, const char* method);
    // The same, for a method that answers with a text (Filesystem.Mount: the mount point).
    bool CallForText(const std::string& path, const char* interface, const char* method,
                     std::string& text);
    // Block.OpenDevice(mode, {flags}): a descriptor of the device that is ours to close.
    bool OpenDevice(const std::string& path, const char* mode, int flags, int& fd);

    bool BoolProperty(const std::string& path, const char* interface, const char* name,
                      bool& value);
    bool TextProperty(const std::string& path, const char* interface, const char* name,
                      std::string& value);
    bool ObjectProperty(const std::string& path, const char* interface, const char* name,
                        std::string& value);
    bool NumberProperty(const std::string& path, const char* interface, const char* name,
                        unsigned long long& value);

    // The last call failed with this D-Bus error name.
    bool FailedWith(const char* name) const;
    Failure LastFailure() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ostra::udisks
