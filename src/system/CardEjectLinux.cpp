// Design notes:
// - UDisks2 is what a desktop's "eject" uses; it unmounts as the user (polkit decides) and powers
//   off a USB reader, after which the kernel has flushed everything and the card can be pulled.
//   sd-bus talks to it without Qt, so the window and ostra-card share this code.
// - The request allows interactive authorization, so that a desktop's polkit agent can ask the
//   user for a password; the call then waits as long as a person may take to answer.
// - "Busy" is often a desktop indexer or thumbnailer that lets go within a second or two, so the
//   unmount is asked again for a short, bounded while. If it stays busy, the user is told which
//   of their programs hold the card, as a desktop's "volume is busy" dialog does.
// - A failure is never the write's failure: the image is on the card and was read back. The
//   caller says what went wrong and what to do.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "system/CardEjectLinux.h"
#include "system/MountTable.h"

#if defined(OSTRA_HAVE_SDBUS)
#include <systemd/sd-bus.h>
#endif

namespace ostra {

std::string BlockDeviceAt(const std::string& root, const std::string& mountInfoPath,
                          const std::string& sysfsRoot) {
    const std::string mountPoint = WithoutSeparator(root);
    for (const MountEntry& entry : ReadMountTable(mountInfoPath)) {
        if (WithoutSeparator(entry.mountPoint) != mountPoint || !OnBlockDevice(entry)) {
            continue;
        }
        const std::optional<std::filesystem::path> node = BlockDeviceNode(sysfsRoot, entry.device);
        return node ? node->filename().string() : std::string();
    }
    return {};
}

EjectOutcome EjectCard(const std::string& root) {
    const std::string device = BlockDeviceAt(root, kMountTable, "/sys");
    if (device.empty()) {
        return EjectOutcome::Failed(WithoutSeparator(root) + " is not the mount point of a disk");
    }
    EjectOutcome outcome = AskWhileBusy([&] { return EjectBlockDevice(device); });
    if (!outcome.ejected && outcome.cause == EjectFailure::Busy) {
        outcome.users = ProcessesUsing(root, "/proc");
    }
    return outcome;
}

std::vector<std::string> ProcessesUsing(const std::string& root, const std::string& procRoot) {
    namespace fs = std::filesystem;
    struct stat card {};
    if (::stat(WithoutSeparator(root).c_str(), &card) != 0) {
        return {};
    }
    auto onCard = [&](const fs::path& link) {
        struct stat info {};
        return ::stat(link.c_str(), &info) == 0 && info.st_dev == card.st_dev;
    };
    std::vector<std::string> users;
    std::error_code ec;
    for (const fs::directory_entry& process : fs::directory_iterator(procRoot, ec)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        bool uses = onCard(process.path() / "cwd") || onCard(process.path() / "root");
        for (const auto& kind : {"fd", "map_files"}) {
            std::error_code listed;
            for (fs::directory_iterator it(process.path() / kind, listed), end;
                 !uses && !listed && it != end; it.increment(listed)) {
                uses = onCard(it->path());
            }
        }
        if (!uses) {
            continue;
        }
        std::ifstream comm(process.path() / "comm");
        std::string name;
        std::getline(comm, name);
        users.push_back((name.empty() ? "a program" : name) + " (process " + pid + ")");
    }
    return users;
}

#if defined(OSTRA_HAVE_SDBUS)

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
// Long enough for a person to type a password into the desktop's authentication agent.
constexpr std::uint64_t kInteractiveTimeoutUsec = 120'000'000;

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
    EjectOutcome OpenFailure() const {
        return EjectOutcome::Failed("there is no system bus to reach the disk service (" +
                                        std::string(std::strerror(-opened_)) + ")",
                                    EjectFailure::NoSystemBus);
    }
    // Calls method with empty options (a{sv}), letting the service ask the user to
    // authenticate; false with Failure() set when it failed.
    bool Call(const std::string& path, const char* interface, const char* method) {
        Reset();
        sd_bus_message* call = nullptr;
        int result =
            sd_bus_message_new_method_call(bus_, &call, kService, path.c_str(), interface, method);
        if (result >= 0) {
            result = sd_bus_message_append(call, "a{sv}", 0);
        }
        if (result >= 0) {
            result = sd_bus_message_set_allow_interactive_authorization(call, 1);
        }
        if (result >= 0) {
            result = sd_bus_call(bus_, call, kInteractiveTimeoutUsec, &error_, &reply_);
        }
        sd_bus_message_unref(call);
        return Check(result);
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
    bool FailedWith(const char* name) const { return sd_bus_error_has_name(&error_, name) != 0; }
    EjectOutcome Failure() const { return EjectOutcome::Failed(failure_, cause_); }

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
        failure_ = error_.message != nullptr ? error_.message : std::strerror(-result);
        cause_ = EjectFailure::Other;
        const std::string name = error_.name != nullptr ? error_.name : "";
        const std::string udisks = "org.freedesktop.UDisks2.Error.";
        if (FailedWith(SD_BUS_ERROR_SERVICE_UNKNOWN) ||
            FailedWith(SD_BUS_ERROR_NAME_HAS_NO_OWNER)) {
            failure_ = "no disk service (UDisks2) is running";
            cause_ = EjectFailure::NoDiskService;
        } else if (name.rfind(udisks + "NotAuthorized", 0) == 0 ||
                   FailedWith(SD_BUS_ERROR_ACCESS_DENIED)) {
            // NotAuthorized, NotAuthorizedCanObtain and NotAuthorizedDismissed alike.
            cause_ = EjectFailure::NotAllowed;
        } else if (name == udisks + "DeviceBusy") {
            cause_ = EjectFailure::Busy;
        }
        return false;
    }

    sd_bus* bus_ = nullptr;
    sd_bus_error error_{};
    sd_bus_message* reply_ = nullptr;
    int opened_ = 0;
    std::string failure_;
    EjectFailure cause_ = EjectFailure::Other;
};

}  // namespace

EjectOutcome EjectBlockDevice(const std::string& device) {
    Bus bus;
    if (!bus.Open()) {
        return bus.OpenFailure();
    }
    const std::string block = "/org/freedesktop/UDisks2/block_devices/" + device;
    // Unmounted by someone else meanwhile is as safe as unmounted by us.
    if (!bus.Call(block, "org.freedesktop.UDisks2.Filesystem", "Unmount") &&
        !bus.FailedWith("org.freedesktop.UDisks2.Error.NotMounted")) {
        return bus.Failure();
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
    return EjectOutcome::Done();
}

#else

EjectOutcome EjectBlockDevice(const std::string&) {
    return EjectOutcome::Failed("this build has no way to reach the disk service",
                                EjectFailure::NoDiskService);
}

#endif

}  // namespace ostra
