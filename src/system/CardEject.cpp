// Design notes:
// - Linux: UDisks2 is what a desktop's "eject" uses; it unmounts as the user (polkit decides)
//   and powers off a USB reader, after which the kernel has flushed everything and the card can
//   be pulled. sd-bus talks to it without Qt, so the window and ostra-card share this code.
// - A failure is never the write's failure: the image is on the card and was read back. The
//   caller says what went wrong and what to do.
// - Windows: lock, dismount and eject the volume, as Explorer's "Eject" does.
#include "system/CardEject.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "system/RemovableDrives.h"

#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>

#include "system/NativePath.h"
#elif defined(OSTRA_HAVE_SDBUS)
#include <systemd/sd-bus.h>
#endif

namespace ostra {

namespace {

std::string WithoutSeparator(std::string root) {
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) {
        root.pop_back();
    }
    return root;
}

}  // namespace

std::string BlockDeviceAt(const std::string& root, const std::string& mountInfoPath,
                          const std::string& sysfsRoot) {
    std::ifstream in(mountInfoPath);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string mountPoint = WithoutSeparator(root);
    for (const MountEntry& entry : ParseMountInfo(text)) {
        if (WithoutSeparator(entry.mountPoint) != mountPoint || entry.device.rfind("0:", 0) == 0) {
            continue;
        }
        std::error_code ec;
        const auto node = std::filesystem::canonical(
            std::filesystem::path(sysfsRoot) / "dev" / "block" / entry.device, ec);
        return ec ? std::string() : node.filename().string();
    }
    return {};
}

std::string EjectFailedMessage(const EjectOutcome& outcome) {
    return "The card could not be ejected: " + outcome.reason +
           ".\nClose anything that uses the card, then eject it with the system's own "
           "command before you pull it out.";
}

#if defined(_WIN32)

EjectOutcome EjectBlockDevice(const std::string&) {
    return {false, "there are no block devices here"};
}

EjectOutcome EjectCard(const std::string& root) {
    // "\\.\E:" opens the volume itself.
    const std::string volume = "\\\\.\\" + WithoutSeparator(root);
    const HANDLE handle =
        CreateFileW(WidePath(volume).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    auto failure = [] { return SystemMessage(GetLastError()); };
    if (handle == INVALID_HANDLE_VALUE) {
        return {false, failure()};
    }
    DWORD bytes = 0;
    PREVENT_MEDIA_REMOVAL allow{FALSE};
    EjectOutcome outcome{true, {}};
    if (!DeviceIoControl(handle, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &bytes, nullptr) ||
        !DeviceIoControl(handle, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &bytes, nullptr) ||
        !DeviceIoControl(handle, IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof allow, nullptr, 0,
                         &bytes, nullptr) ||
        !DeviceIoControl(handle, IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &bytes,
                         nullptr)) {
        outcome = {false, failure()};
    }
    CloseHandle(handle);
    return outcome;
}

#else

EjectOutcome EjectCard(const std::string& root) {
    const std::string device = BlockDeviceAt(root, "/proc/self/mountinfo", "/sys");
    if (device.empty()) {
        return {false, WithoutSeparator(root) + " is not the mount point of a disk"};
    }
    return EjectBlockDevice(device);
}

#if defined(OSTRA_HAVE_SDBUS)

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";

// One bus, its replies and errors, freed on every path out.
class Bus {
  public:
    Bus() { opened_ = sd_bus_open_system(&bus_); }
    ~Bus() {
        sd_bus_error_free(&error_);
        sd_bus_message_unref(reply_);
        sd_bus_flush_close_unref(bus_);
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    bool Open() const { return opened_ >= 0; }
    std::string OpenFailure() const {
        return "no system bus to reach the disk service (" + std::string(std::strerror(-opened_)) +
               ")";
    }
    // Calls method with empty options (a{sv}); false with Failure() set when it failed.
    bool Call(const std::string& path, const char* interface, const char* method) {
        Reset();
        return Check(sd_bus_call_method(bus_, kService, path.c_str(), interface, method, &error_,
                                        &reply_, "a{sv}", 0));
    }
    bool ObjectProperty(const std::string& path, const char* interface, const char* name,
                        std::string& value) {
        Reset();
        const char* text = nullptr;
        if (!Check(sd_bus_get_property(bus_, kService, path.c_str(), interface, name, &error_,
                                       &reply_, "o")) ||
            !Check(sd_bus_message_read(reply_, "o", &text))) {
            return false;
        }
        value = text;
        return true;
    }
    bool BoolProperty(const std::string& path, const char* interface, const char* name,
                      bool& value) {
        Reset();
        int flag = 0;
        if (!Check(sd_bus_get_property_trivial(bus_, kService, path.c_str(), interface, name,
                                               &error_, 'b', &flag))) {
            return false;
        }
        value = flag != 0;
        return true;
    }
    std::string Failure() const { return failure_; }

  private:
    void Reset() {
        sd_bus_error_free(&error_);
        error_ = sd_bus_error{};
        reply_ = sd_bus_message_unref(reply_);
    }
    bool Check(int result) {
        if (result >= 0) {
            return true;
        }
        if (sd_bus_error_has_name(&error_, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
            sd_bus_error_has_name(&error_, SD_BUS_ERROR_NAME_HAS_NO_OWNER)) {
            failure_ = "no disk service (UDisks2) is running";
        } else if (error_.message != nullptr) {
            failure_ = error_.message;
        } else {
            failure_ = std::strerror(-result);
        }
        return false;
    }

    sd_bus* bus_ = nullptr;
    sd_bus_error error_{};
    sd_bus_message* reply_ = nullptr;
    int opened_ = 0;
    std::string failure_;
};

}  // namespace

EjectOutcome EjectBlockDevice(const std::string& device) {
    Bus bus;
    if (!bus.Open()) {
        return {false, bus.OpenFailure()};
    }
    const std::string block = "/org/freedesktop/UDisks2/block_devices/" + device;
    if (!bus.Call(block, "org.freedesktop.UDisks2.Filesystem", "Unmount")) {
        return {false, bus.Failure()};
    }
    // Unmounted: the card is safe to pull. Powering off a USB reader is the finishing touch; a
    // reader that cannot be powered off (a built-in slot) is no failure.
    std::string drive;
    bool canPowerOff = false;
    if (bus.ObjectProperty(block, "org.freedesktop.UDisks2.Block", "Drive", drive) &&
        drive != "/" &&
        bus.BoolProperty(drive, "org.freedesktop.UDisks2.Drive", "CanPowerOff", canPowerOff) &&
        canPowerOff) {
        bus.Call(drive, "org.freedesktop.UDisks2.Drive", "PowerOff");
    }
    return {true, {}};
}

#else

EjectOutcome EjectBlockDevice(const std::string&) {
    return {false, "this build has no way to reach the disk service"};
}

#endif
#endif

}  // namespace ostra
