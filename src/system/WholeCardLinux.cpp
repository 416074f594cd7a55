// Design notes:
// - A format takes the whole disk, so the disk is found from whatever the user named (a mount
//   point, the device, a partition) through sysfs, and judged whole: the drive list's rule for
//   cards, none of the system's mounts or swap on any of its partitions, and no device built on
//   it (LVM, encryption, RAID), whose users the mount table would not show.
// - The disk service does what needs permission: it unmounts the card's file systems and opens
//   the disk for us (Block.OpenDevice), so an ordinary user needs only what a desktop grants
//   for a card, and a password prompt where the system's policy asks for one. There is no
//   second path that opens the device ourselves: without the service, the card is refused.
// - O_EXCL makes the kernel refuse the open while anything still has the disk or a partition
//   mounted or open exclusively, so nothing of the system's writes the card with us. O_DIRECT
//   takes every read and write past the page cache, in whole sectors from aligned buffers.
// - The kernel reads a new partition table only when asked: the service's Rescan asks, and the
//   new volume is told by its id from whatever was there before, then mounted by the service so
//   the card is back in the drive list. What fails after the format is a note, not a failure.
// - The service is asked to unmount each of the card's block devices, not only what this
//   process sees mounted: a desktop may have mounted the card in a namespace we do not share.
#include "system/WholeCardLinux.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "system/AlignedCardDevice.h"
#include "system/CardEjectLinux.h"
#include "system/DiskServiceLinux.h"
#include "system/IoError.h"
#include "system/MountTable.h"
#include "system/RemovableDrives.h"
#include "system/WholeCard.h"

namespace ostra {

namespace fs = std::filesystem;

namespace {

std::string NumberOf(dev_t device) {
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

bool OnDisk(const std::string& sysfsRoot, const std::string& device, const SysfsDisk& disk) {
    const std::optional<fs::path> node = BlockDeviceNode(sysfsRoot, device);
    return node && DiskOfNode(*node) == disk.node;
}

// The swap areas on the disk, as /proc/swaps names them.
std::vector<std::string> SwapsOnDisk(const std::string& sysfsRoot, const std::string& swapsPath,
                                     const SysfsDisk& disk) {
    std::vector<std::string> swaps;
    std::ifstream in(swapsPath);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string type;
        if (!(fields >> name >> type)) {
            continue;
        }
        name = UnescapeOctal(name);
        bool onDisk = false;
        if (type == "partition") {
            const std::string kernelName = fs::path(name).filename().string();
            onDisk = kernelName == disk.name ||
                     std::find(disk.partitions.begin(), disk.partitions.end(), kernelName) !=
                         disk.partitions.end();
        } else {
            // A swap file lives on a file system; that file system's device tells the disk.
            struct stat info {};
            onDisk =
                ::stat(name.c_str(), &info) == 0 && OnDisk(sysfsRoot, NumberOf(info.st_dev), disk);
        }
        if (onDisk) {
            swaps.push_back(name);
        }
    }
    return swaps;
}

// The devices built on the disk or its partitions ("dm-0"), as sysfs lists their holders.
std::vector<std::string> HoldersOf(const SysfsDisk& disk) {
    std::vector<std::string> holders;
    std::vector<fs::path> folders{disk.node};
    for (const std::string& partition : disk.partitions) {
        folders.push_back(disk.node / partition);
    }
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder / "holders", ec), end; !ec && it != end;
             it.increment(ec)) {
            holders.push_back(it->path().filename().string());
        }
    }
    return holders;
}

Phrase NoDiskBehind() {
    return Say("system", "the system shows no disk behind it");
}

// "a", "a and b", "a, b and c": the names are data, the "and" is the language's.
Phrase Listed(const std::vector<std::string>& items) {
    if (items.size() < 2) {
        return Phrase::Verbatim(items.empty() ? std::string() : items.front());
    }
    std::string most;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        most += (i == 0 ? "" : ", ") + items[i];
    }
    return Say("system", "%1 and %2").With(most, items.back());
}

}  // namespace

std::string CardDeviceNumber(const std::string& card, const std::string& mountInfoPath) {
    struct stat info {};
    if (::stat(card.c_str(), &info) == 0 && S_ISBLK(info.st_mode)) {
        return NumberOf(info.st_rdev);
    }
    std::vector<std::string> names{WithoutSeparator(card)};
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(card, ec), ec);
    if (!ec) {
        names.push_back(WithoutSeparator(canonical.string()));
    }
    // The last mount at the folder is the one seen there; a file system on no device mounted
    // over the card hides it.
    std::string device;
    for (const MountEntry& entry : ReadMountTable(mountInfoPath)) {
        if (std::find(names.begin(), names.end(), WithoutSeparator(entry.mountPoint)) !=
            names.end()) {
            device = OnBlockDevice(entry) ? entry.device : std::string();
        }
    }
    return device;
}

std::optional<SysfsDisk> WholeDiskOf(const std::string& sysfsRoot, const std::string& device) {
    const std::optional<fs::path> node = BlockDeviceNode(sysfsRoot, device);
    if (!node) {
        return std::nullopt;
    }
    SysfsDisk disk;
    disk.node = DiskOfNode(*node);
    disk.name = disk.node.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(disk.node, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code isPartition;
        if (fs::exists(it->path() / "partition", isPartition)) {
            disk.partitions.push_back(it->path().filename().string());
        }
    }
    std::sort(disk.partitions.begin(), disk.partitions.end(),
              [](const std::string& a, const std::string& b) {
                  return a.size() != b.size() ? a.size() < b.size() : a < b;
              });
    return disk;
}

std::vector<MountOnDisk> MountsOnDisk(const std::string& sysfsRoot,
                                      const std::string& mountInfoPath, const SysfsDisk& disk) {
    std::vector<MountOnDisk> mounts;
    for (const MountEntry& entry : ReadMountTable(mountInfoPath)) {
        if (!OnBlockDevice(entry)) {
            continue;
        }
        const std::optional<fs::path> node = BlockDeviceNode(sysfsRoot, entry.device);
        if (node && DiskOfNode(*node) == disk.node) {
            mounts.push_back({node->filename().string(), entry.mountPoint});
        }
    }
    return mounts;
}

Phrase WhyNoCardToFormat(const std::string& sysfsRoot, const std::string& mountInfoPath,
                         const std::string& swapsPath, const std::string& device) {
    const std::optional<SysfsDisk> disk = WholeDiskOf(sysfsRoot, device);
    if (!disk) {
        return NoDiskBehind();
    }
    if (!IsRemovableBlockDevice(sysfsRoot, device)) {
        return Say("system",
                   "it is not a card or stick (only removable disks and those on a USB or SD bus "
                   "are formatted)");
    }
    std::vector<std::string> system;
    for (const MountOnDisk& mount : MountsOnDisk(sysfsRoot, mountInfoPath, *disk)) {
        if (IsSystemMount(mount.mountPoint)) {
            system.push_back(mount.mountPoint);
        }
    }
    if (!system.empty()) {
        return Say("system", "it holds the system's own %1").With(Listed(system));
    }
    const std::vector<std::string> swaps = SwapsOnDisk(sysfsRoot, swapsPath, *disk);
    if (!swaps.empty()) {
        return Say("system", "the system swaps to it (%1)").With(Listed(swaps));
    }
    const std::vector<std::string> holders = HoldersOf(*disk);
    if (!holders.empty()) {
        return Say("system", "it is part of %1 (an encrypted, LVM or RAID volume built on it)")
            .With(Listed(holders));
    }
    return {};
}

namespace {

// What the user is told of a system error on the card; the system's own text is said as it is.
Phrase CardTrouble(int error) {
    switch (error) {
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return Say("system", "the card is no longer there (taken out?): %1")
                .With(SystemReason(error));
        case EROFS:
        case EACCES:
            return Say("system", "the card is read-only (is its write-protect switch on?): %1")
                .With(SystemReason(error));
        case EBUSY:
            return Say("system", "another program has the card open: %1").With(SystemReason(error));
        default:
            return Phrase::Verbatim(SystemReason(error));
    }
}

// The disk service opens the device and reports the system's error as its text; the cause is
// told by that text.
int ErrorNamedIn(const std::string& message) {
    for (const int error : {EBUSY, EROFS, EACCES, ENXIO, ENODEV, ENOMEDIUM}) {
        if (message.find(std::strerror(error)) != std::string::npos) {
            return error;
        }
    }
    return 0;
}

// The card's sectors through a descriptor opened with O_DIRECT: every transfer is whole sectors
// at a sector's offset, through a buffer aligned for the device.
class DirectCard : public AlignedCardDevice {
  public:
    DirectCard(int fd, std::string name, std::uint64_t bytes, std::uint32_t sectorSize)
        : AlignedCardDevice(std::move(name), bytes, sectorSize), fd_(fd) {}
    ~DirectCard() override { Close(); }
    DirectCard(const DirectCard&) = delete;
    DirectCard& operator=(const DirectCard&) = delete;

    void Flush() override {
        if (::fsync(fd_) != 0) {
            throw IoError(Name(), CardTrouble(errno));
        }
    }

    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    void Transfer(std::uint64_t offset, std::size_t size, bool write) override {
        for (std::size_t done = 0; done < size;) {
            const off_t at = static_cast<off_t>(offset + done);
            const ssize_t moved = write ? ::pwrite(fd_, Piece() + done, size - done, at)
                                        : ::pread(fd_, Piece() + done, size - done, at);
            if (moved < 0 && errno == EINTR) {
                continue;
            }
            if (moved < 0) {
                throw IoError(Name(), CardTrouble(errno));
            }
            if (moved == 0) {
                throw IoError(Name(),
                              Say("system", "the card ended at byte %1, before its size of %2")
                                  .With(at, SizeBytes()));
            }
            done += static_cast<std::size_t>(moved);
        }
    }

    int fd_;
};

// How long the system may take to show a new partition and its file system: a reader and the
// disk service take a moment or two.
constexpr std::chrono::seconds kNewVolumeWait{10};
constexpr std::chrono::milliseconds kPoll{200};

bool SameId(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

class LinuxOpenedCard : public OpenedCard {
  public:
    LinuxOpenedCard(std::unique_ptr<DirectCard> device, std::string diskNumber, CardTask task)
        : device_(std::move(device)), diskNumber_(std::move(diskNumber)), task_(task) {}

    BlockDevice& Device() override { return *device_; }

    CardReturned Return(const std::string& volumeId) override {
        device_->Close();
        CardReturned returned;
        udisks::Bus bus;
        if (!bus.Open()) {
            returned.notes.push_back(Phrase::Verbatim(bus.OpenFailure().reason));
            return returned;
        }
        const std::optional<SysfsDisk> disk = WholeDiskOf("/sys", diskNumber_);
        if (!disk) {
            returned.notes.push_back(Say("system", "the card is no longer there"));
            return returned;
        }
        if (!bus.Call(udisks::BlockObject(disk->name), udisks::kBlock, "Rescan")) {
            returned.notes.push_back(Say("system", "the system was not asked to read %1: %2")
                                         .With(LayoutAfter(task_), bus.LastFailure().reason));
        }
        if (volumeId.empty()) {
            return returned;  // nothing to mount
        }
        const std::string volume = NewVolume(bus, volumeId);
        if (volume.empty()) {
            returned.notes.push_back(Say("system",
                                         "the system has not shown %1 yet; take the card out and "
                                         "put it back in to use it")
                                         .With(VolumeAfter(task_)));
            return returned;
        }
        if (!bus.CallForText(udisks::BlockObject(volume), udisks::kFilesystem, "Mount",
                             returned.mountPoint)) {
            returned.mountPoint.clear();
            returned.notes.push_back(Say("system", "the system did not mount %1: %2")
                                         .With(VolumeAfter(task_), bus.LastFailure().reason));
        }
        return returned;
    }

  private:
    // The partition whose file system has the new id, once the disk service shows it.
    std::string NewVolume(udisks::Bus& bus, const std::string& volumeId) {
        const auto deadline = std::chrono::steady_clock::now() + kNewVolumeWait;
        for (;;) {
            if (const std::optional<SysfsDisk> disk = WholeDiskOf("/sys", diskNumber_)) {
                // A card may also hold its file system without a partition table.
                std::vector<std::string> blocks{disk->name};
                blocks.insert(blocks.end(), disk->partitions.begin(), disk->partitions.end());
                for (const std::string& partition : blocks) {
                    std::string id;
                    if (bus.TextProperty(udisks::BlockObject(partition), udisks::kBlock, "IdUUID",
                                         id) &&
                        SameId(id, volumeId)) {
                        return partition;
                    }
                }
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return {};
            }
            std::this_thread::sleep_for(kPoll);
        }
    }

    std::unique_ptr<DirectCard> device_;
    std::string diskNumber_;
    CardTask task_;
};

// A block device may be mounted at several places; each Unmount takes one.
constexpr int kMountsAsked = 8;
// What the service answers for a block device with no file system mounted, or none at all.
constexpr const char* kNothingMounted[] = {
    "org.freedesktop.UDisks2.Error.NotMounted", "org.freedesktop.DBus.Error.UnknownMethod",
    "org.freedesktop.DBus.Error.UnknownInterface", "org.freedesktop.DBus.Error.UnknownObject"};

Phrase UnmountRefusal(const WholeCard& card, const std::string& where,
                      const EjectOutcome& outcome) {
    switch (outcome.cause) {
        case EjectFailure::Busy: {
            const std::vector<std::string> users = ProcessesUsing(where, "/proc");
            const Phrase why =
                users.empty()
                    ? Say("system",
                          "%1 is in use (the system says: %2). Close what uses the card (or "
                          "leave its folders), then try again.")
                          .With(where, outcome.reason)
                    : Say("system",
                          "%1 is in use by %2 (the system says: %3). Close what uses the card (or "
                          "leave its folders), then try again.")
                          .With(where, Listed(users), outcome.reason);
            return Refusal(card.device, card.task, why);
        }
        case EjectFailure::NotAllowed:
            return Refusal(
                card.device, card.task,
                Say("system", "%1 may not be unmounted by you here (the system says: %2)")
                    .With(where, outcome.reason));
        default:
            return Refusal(
                card.device, card.task,
                Say("system", "%1 could not be unmounted: %2").With(where, outcome.reason));
    }
}

}  // namespace

bool DropCardCache(const std::string& root) {
    const std::string folder = WithoutSeparator(root);
    const MountEntry* seen = nullptr;
    const std::vector<MountEntry> mounts = ReadMountTable(kMountTable);
    for (const MountEntry& entry : mounts) {
        seen = WithoutSeparator(entry.mountPoint) == folder ? &entry : seen;
    }
    if (seen == nullptr || seen->fileSystem.rfind("fuse", 0) != 0) {
        return true;  // the kernel's file systems read a file's data past the card's cache
    }
    const std::optional<fs::path> node = BlockDeviceNode("/sys", seen->device);
    udisks::Bus bus;
    int fd = -1;
    if (!OnBlockDevice(*seen) || !node || !bus.Open() ||
        !bus.OpenDevice(udisks::BlockObject(node->filename().string()), "r", 0, fd)) {
        return false;
    }
    const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

WholeCard FindWholeCard(const std::string& card, CardTask task) {
    const std::string number = CardDeviceNumber(card, kMountTable);
    if (number.empty()) {
        throw CardRefused(
            Say("system", "%1 is neither a card's device nor the folder a card is mounted at")
                .With(card));
    }
    const std::optional<SysfsDisk> disk = WholeDiskOf("/sys", number);
    if (!disk) {
        throw CardRefused(Phrase::Untranslated("%1: %2").With(card, NoDiskBehind()));
    }
    WholeCard whole;
    whole.task = task;
    whole.device = "/dev/" + disk->name;
    const std::string named = card + (card == whole.device ? "" : " (" + whole.device + ")");
    const Phrase why = WhyNoCardToFormat("/sys", kMountTable, "/proc/swaps", number);
    if (!why.Empty()) {
        throw CardRefused(Refusal(named, task, why));
    }
    udisks::Bus bus;
    if (!bus.Open()) {
        throw CardRefused(Refusal(named, task, Phrase::Verbatim(bus.OpenFailure().reason)));
    }
    const std::string object = udisks::BlockObject(disk->name);
    bool systemDisk = true;
    bool readOnly = true;
    if (!bus.BoolProperty(object, udisks::kBlock, "HintSystem", systemDisk) ||
        !bus.BoolProperty(object, udisks::kBlock, "ReadOnly", readOnly)) {
        throw CardRefused(Refusal(named, task,
                                  Say("system", "the disk service does not answer for it (%1)")
                                      .With(bus.LastFailure().reason)));
    }
    if (systemDisk) {
        throw CardRefused(
            Refusal(named, task, Say("system", "the system counts it as one of its own disks")));
    }
    if (readOnly) {
        throw CardRefused(Refusal(
            named, task, Say("system", "the card is read-only (is its write-protect switch on?)")));
    }
    // The disk's own, else its first partition's that has one.
    const auto firstText = [&](const char* property, std::string& text) {
        bus.TextProperty(object, udisks::kBlock, property, text);
        for (const std::string& partition : disk->partitions) {
            if (!text.empty()) {
                break;
            }
            bus.TextProperty(udisks::BlockObject(partition), udisks::kBlock, property, text);
        }
    };
    firstText("IdLabel", whole.label);
    firstText("IdUUID", whole.volumeId);
    // sysfs counts every disk's size in 512-byte units, whatever its sectors.
    const std::string sectors = SysfsValue(disk->node / "size");
    const std::string logical = SysfsValue(disk->node / "queue" / "logical_block_size");
    whole.bytes = std::strtoull(sectors.c_str(), nullptr, 10) * 512U;
    whole.sectorSize = static_cast<std::uint32_t>(std::strtoul(logical.c_str(), nullptr, 10));
    if (whole.bytes == 0 || whole.sectorSize == 0) {
        throw CardRefused(
            Refusal(named, task, Say("system", "the card is empty or gone (no size)")));
    }
    return whole;
}

std::unique_ptr<OpenedCard> OpenWholeCard(const WholeCard& card) {
    struct stat info {};
    if (::stat(card.device.c_str(), &info) != 0) {
        throw CardRefused(Refusal(card.device, card.task, CardTrouble(errno)));
    }
    if (!S_ISBLK(info.st_mode)) {
        throw CardRefused(Refusal(card.device, card.task, Say("system", "it is no longer a disk")));
    }
    const std::string number = NumberOf(info.st_rdev);
    const std::optional<SysfsDisk> disk = WholeDiskOf("/sys", number);
    if (!disk || "/dev/" + disk->name != card.device) {
        throw CardRefused(
            Say("system", "%1 is no longer the card that was chosen").With(card.device));
    }
    udisks::Bus bus;
    if (!bus.Open()) {
        throw CardRefused(
            Refusal(card.device, card.task, Phrase::Verbatim(bus.OpenFailure().reason)));
    }

    // Every file system of the card unmounted, as the desktop's unmount does it: each of its
    // block devices is asked, since the service also knows mounts this process does not see
    // (another mount namespace), and a file system mounted twice is asked twice.
    const std::vector<MountOnDisk> seen = MountsOnDisk("/sys", kMountTable, *disk);
    std::vector<std::string> blocks{disk->name};
    blocks.insert(blocks.end(), disk->partitions.begin(), disk->partitions.end());
    for (const std::string& name : blocks) {
        bool nothingLeft = false;
        for (int asked = 0; asked < kMountsAsked && !nothingLeft; ++asked) {
            const EjectOutcome outcome = AskWhileBusy([&] {
                if (bus.Call(udisks::BlockObject(name), udisks::kFilesystem, "Unmount")) {
                    return EjectOutcome::Done();
                }
                for (const char* nothing : kNothingMounted) {
                    if (bus.FailedWith(nothing)) {
                        nothingLeft = true;
                        return EjectOutcome::Done();
                    }
                }
                return EjectOutcome::Failed(bus.LastFailure().reason, bus.LastFailure().cause);
            });
            if (!outcome.ejected) {
                std::string where = "/dev/" + name;
                for (const MountOnDisk& visible : seen) {
                    where = visible.name == name ? visible.mountPoint : where;
                }
                throw CardRefused(UnmountRefusal(card, where, outcome));
            }
        }
    }

    int fd = -1;
    if (!bus.OpenDevice(udisks::BlockObject(disk->name), "rw", O_EXCL | O_DIRECT, fd)) {
        const udisks::Failure failure = bus.LastFailure();
        if (failure.cause == EjectFailure::NotAllowed) {
            throw CardRefused(
                Refusal(card.device, card.task,
                        Say("system", "you may not write the card here (the system says: %1)")
                            .With(failure.reason)));
        }
        const int error = ErrorNamedIn(failure.reason);
        throw CardRefused(Refusal(
            card.device, card.task,
            error != 0
                ? Say("system", "%1 (the system says: %2)").With(CardTrouble(error), failure.reason)
                : Phrase::Verbatim(failure.reason)));
    }
    std::uint64_t bytes = 0;
    int sectorSize = 0;
    if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0 || ::ioctl(fd, BLKSSZGET, &sectorSize) != 0) {
        const int error = errno;
        ::close(fd);
        throw CardRefused(Refusal(card.device, card.task, CardTrouble(error)));
    }
    if (bytes != card.bytes || static_cast<std::uint32_t>(sectorSize) != card.sectorSize) {
        ::close(fd);
        throw CardRefused(Refusal(card.device, card.task,
                                  Say("system",
                                      "the card in the reader is no longer the one that was asked "
                                      "about (its size changed)")));
    }
    return std::make_unique<LinuxOpenedCard>(
        std::make_unique<DirectCard>(fd, card.device, bytes,
                                     static_cast<std::uint32_t>(sectorSize)),
        number, card.task);
}

}  // namespace ostra
