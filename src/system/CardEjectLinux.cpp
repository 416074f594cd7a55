// Design notes:
// - UDisks2 is what a desktop's "eject" uses; it unmounts as the user (polkit decides) and powers
//   off a USB reader, after which the kernel has flushed everything and the card can be pulled.
//   DiskServiceLinux.cpp reaches it, password prompts allowed.
// - "Busy" is often a desktop indexer or thumbnailer that lets go within a second or two, so the
//   unmount is asked again for a short, bounded while. If it stays busy, the user is told which
//   of their programs hold the card, as a desktop's "volume is busy" dialog does.
// - A failure is never the write's failure: the image is on the card and was read back. The
//   caller says what went wrong and what to do.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "system/CardEjectLinux.h"
#include "system/DiskServiceLinux.h"
#include "system/MountTable.h"

namespace ostra {

namespace {

EjectOutcome Failed(const udisks::Failure& failure) {
    return EjectOutcome::Failed(failure.reason, failure.cause);
}

}  // namespace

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

EjectOutcome EjectBlockDevice(const std::string& device) {
    udisks::Bus bus;
    if (!bus.Open()) {
        return Failed(bus.OpenFailure());
    }
    const std::string block = udisks::BlockObject(device);
    // Unmounted by someone else meanwhile is as safe as unmounted by us.
    if (!bus.Call(block, udisks::kFilesystem, "Unmount") &&
        !bus.FailedWith("org.freedesktop.UDisks2.Error.NotMounted")) {
        return Failed(bus.LastFailure());
    }
    // Unmounted: the card is safe to pull. Powering off a USB reader is the finishing touch; a
    // reader that cannot be powered off (a built-in slot) is no failure.
    std::string drive;
    bool canPowerOff = false;
    if (bus.ObjectProperty(block, udisks::kBlock, "Drive", drive) && drive != "/" &&
        bus.BoolProperty(drive, udisks::kDrive, "CanPowerOff", canPowerOff) && canPowerOff) {
        bus.Call(drive, udisks::kDrive, "PowerOff");
    }
    return EjectOutcome::Done();
}

}  // namespace ostra
