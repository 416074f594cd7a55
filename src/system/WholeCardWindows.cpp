// Design notes:
// - A card is named by its drive root ("E:\") or its disk ("\\.\PhysicalDrive2"). Only a disk
//   the drive list would offer is taken: a removable drive among D: to Z:, or a disk that says
//   its media are removable or that sits on a USB or SD bus; never one that holds the system's
//   drive.
// - Writing a disk's sectors takes an administrator on Windows, and the volumes on it must be
//   locked and dismounted first, or Windows refuses writes that touch them. The locks are kept
//   until the card is given back, so that nothing mounts it again meanwhile.
// - The handle is unbuffered and written through: every transfer is whole sectors at a sector's
//   offset, through a buffer aligned for the device.
// - Afterwards the disk is told to read its new layout (IOCTL_DISK_UPDATE_PROPERTIES) and
//   Windows mounts the new volume itself, with a letter of its choosing.
#include <windows.h>
#include <winioctl.h>

#include <malloc.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "system/AlignedCardDevice.h"
#include "system/IoError.h"
#include "system/NativePathWindows.h"
#include "system/WholeCard.h"

namespace ostra {

namespace {

constexpr DWORD kNoDisk = 0xFFFFFFFF;

class Handle {
  public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(Handle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = INVALID_HANDLE_VALUE;
    }
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    void Close() {
        if (Valid()) {
            CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

  private:
    HANDLE handle_;
};

Handle OpenDevice(const std::string& path, DWORD access, DWORD flags = 0) {
    return Handle(CreateFileW(WidePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, flags, nullptr));
}

// What the user is told of a system error on the card; the system's own text is said as it is.
Phrase CardTrouble(DWORD error) {
    switch (error) {
        case ERROR_NOT_READY:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_NO_MEDIA_IN_DRIVE:
        case ERROR_FILE_NOT_FOUND:
            return Say("system", "the card is no longer there (taken out?): %1")
                .With(SystemMessage(error));
        case ERROR_WRITE_PROTECT:
            return Say("system", "the card is read-only (is its write-protect switch on?): %1")
                .With(SystemMessage(error));
        case ERROR_ACCESS_DENIED:
            return Say("system",
                       "writing a whole card takes an administrator: run ostra-card as "
                       "administrator (%1)")
                .With(SystemMessage(error));
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return Say("system", "another program uses the card: %1").With(SystemMessage(error));
        default:
            return Phrase::Verbatim(SystemMessage(error));
    }
}

// The number of the disk a volume ("\\.\E:") lies on; kNoDisk when it lies on none or on more
// than one.
DWORD DiskNumberOf(const std::string& volume) {
    const Handle handle = OpenDevice(volume, 0);
    STORAGE_DEVICE_NUMBER number{};
    DWORD bytes = 0;
    if (!handle.Valid() || !DeviceIoControl(handle.Get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr,
                                            0, &number, sizeof number, &bytes, nullptr)) {
        return kNoDisk;
    }
    return number.DeviceNumber;
}

std::string DiskPath(DWORD number) {
    return "\\\\.\\PhysicalDrive" + std::to_string(number);
}

// The drive letters whose volumes lie on the disk.
std::vector<char> LettersOn(DWORD disk) {
    std::vector<char> letters;
    const DWORD present = GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if ((present & (1UL << (letter - 'A'))) != 0 &&
            DiskNumberOf("\\\\.\\" + std::string(1, letter) + ":") == disk) {
            letters.push_back(letter);
        }
    }
    return letters;
}

char SystemLetter() {
    wchar_t folder[MAX_PATH] = {};
    return GetSystemWindowsDirectoryW(folder, MAX_PATH) != 0
               ? static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])))
               : 'C';
}

// The disk says its media can be taken out, or it sits on a USB or SD bus.
bool IsCardDisk(const Handle& disk) {
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    alignas(8) unsigned char answer[1024] = {};
    DWORD bytes = 0;
    if (!DeviceIoControl(disk.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, answer,
                         sizeof answer, &bytes, nullptr)) {
        return false;
    }
    const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(answer);
    return descriptor->RemovableMedia != FALSE || descriptor->BusType == BusTypeUsb ||
           descriptor->BusType == BusTypeSd || descriptor->BusType == BusTypeMmc;
}

// The card's sectors through an unbuffered, written-through handle.
class DiskCard : public AlignedCardDevice {
  public:
    DiskCard(Handle handle, std::string name, std::uint64_t bytes, std::uint32_t sectorSize)
        : AlignedCardDevice(std::move(name), bytes, sectorSize), handle_(std::move(handle)) {}

    void Flush() override {
        if (!FlushFileBuffers(handle_.Get())) {
            throw IoError(Name(), CardTrouble(GetLastError()));
        }
    }

    const Handle& Disk() const { return handle_; }

  private:
    void Transfer(std::uint64_t offset, std::size_t size, bool write) override {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(offset);
        DWORD moved = 0;
        const DWORD count = static_cast<DWORD>(size);
        if (!SetFilePointerEx(handle_.Get(), at, nullptr, FILE_BEGIN) ||
            !(write ? WriteFile(handle_.Get(), Piece(), count, &moved, nullptr)
                    : ReadFile(handle_.Get(), Piece(), count, &moved, nullptr))) {
            throw IoError(Name(), CardTrouble(GetLastError()));
        }
        if (moved != count) {
            throw IoError(
                Name(),
                Say("system", "the card ended before its size of %1 bytes").With(SizeBytes()));
        }
    }

    Handle handle_;
};

class WindowsOpenedCard : public OpenedCard {
  public:
    WindowsOpenedCard(std::unique_ptr<DiskCard> device, std::vector<Handle> volumes, CardTask task)
        : device_(std::move(device)), volumes_(std::move(volumes)), task_(task) {}

    BlockDevice& Device() override { return *device_; }

    CardReturned Return(const std::string&) override {
        CardReturned returned;
        DWORD bytes = 0;
        if (!DeviceIoControl(device_->Disk().Get(), IOCTL_DISK_UPDATE_PROPERTIES, nullptr, 0,
                             nullptr, 0, &bytes, nullptr)) {
            returned.notes.push_back(
                Say("system",
                    "Windows was not told to read %1 (%2); take the card out and put it back in "
                    "to use it")
                    .With(LayoutAfter(task_), SystemMessage(GetLastError())));
        }
        device_.reset();
        // Closing a locked volume's handle unlocks it; Windows then mounts what it finds.
        volumes_.clear();
        return returned;
    }

  private:
    std::unique_ptr<DiskCard> device_;
    std::vector<Handle> volumes_;
    CardTask task_;
};

// "E:", "E:\" or "e:/" as a drive letter; 0 for anything else.
char DriveLetterOf(const std::string& card) {
    if (card.size() < 2 || card.size() > 3 || card[1] != ':' ||
        std::isalpha(static_cast<unsigned char>(card[0])) == 0 ||
        (card.size() == 3 && card[2] != '\\' && card[2] != '/')) {
        return 0;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(card[0])));
}

}  // namespace

// Windows' file systems are its own, and a read-back goes past its cache.
bool DropCardCache(const std::string&) {
    return true;
}

WholeCard FindWholeCard(const std::string& card, CardTask task) {
    const std::string prefix = "\\\\.\\PhysicalDrive";
    DWORD number = kNoDisk;
    const char letter = DriveLetterOf(card);
    if (letter != 0) {
        const std::wstring root = WidePath(std::string(1, letter) + ":\\");
        if (letter < 'D' || GetDriveTypeW(root.c_str()) != DRIVE_REMOVABLE) {
            throw CardRefused(Refusal(card, task, Say("system", "it is not a removable drive")));
        }
        number = DiskNumberOf("\\\\.\\" + std::string(1, letter) + ":");
    } else if (card.rfind(prefix, 0) == 0 && card.size() > prefix.size() &&
               card.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
        number = static_cast<DWORD>(std::stoul(card.substr(prefix.size())));
    } else {
        throw CardRefused(
            Say("system", "%1 is neither a card's drive (E:) nor a disk (%2N)").With(card, prefix));
    }
    if (number == kNoDisk) {
        throw CardRefused(Phrase::Untranslated("%1: %2").With(
            card, Say("system", "Windows shows no single disk behind it")));
    }
    WholeCard whole;
    whole.task = task;
    whole.device = DiskPath(number);
    const std::string named = card + (card == whole.device ? "" : " (" + whole.device + ")");
    const Handle disk = OpenDevice(whole.device, 0);
    if (!disk.Valid()) {
        throw CardRefused(Refusal(named, task, CardTrouble(GetLastError())));
    }
    if (!IsCardDisk(disk)) {
        throw CardRefused(Refusal(named, task,
                                  Say("system",
                                      "it is not a card or stick (only removable disks and those "
                                      "on a USB or SD bus are taken for cards)")));
    }
    const std::vector<char> letters = LettersOn(number);
    const char system = SystemLetter();
    if (std::find(letters.begin(), letters.end(), system) != letters.end()) {
        throw CardRefused(
            Refusal(named, task,
                    Say("system", "it holds the system's drive %1:").With(std::string(1, system))));
    }
    DISK_GEOMETRY_EX geometry{};
    DWORD bytes = 0;
    if (!DeviceIoControl(disk.Get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &geometry,
                         sizeof geometry, &bytes, nullptr)) {
        throw CardRefused(Refusal(named, task, CardTrouble(GetLastError())));
    }
    whole.bytes = static_cast<std::uint64_t>(geometry.DiskSize.QuadPart);
    whole.sectorSize = geometry.Geometry.BytesPerSector;
    for (const char on : letters) {
        wchar_t label[MAX_PATH + 1] = {};
        const std::wstring root = WidePath(std::string(1, on) + ":\\");
        if (whole.label.empty() && GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr,
                                                         nullptr, nullptr, nullptr, 0)) {
            whole.label = Utf8FromWide(label);
        }
    }
    return whole;
}

std::unique_ptr<OpenedCard> OpenWholeCard(const WholeCard& card) {
    const std::string prefix = "\\\\.\\PhysicalDrive";
    const DWORD number = static_cast<DWORD>(std::stoul(card.device.substr(prefix.size())));
    std::vector<Handle> volumes;
    for (const char letter : LettersOn(number)) {
        const std::string volume = "\\\\.\\" + std::string(1, letter) + ":";
        Handle handle = OpenDevice(volume, GENERIC_READ | GENERIC_WRITE);
        DWORD bytes = 0;
        // The error is taken before any text is made, which may call the system.
        if (!handle.Valid()) {
            const DWORD error = GetLastError();
            throw CardRefused(Refusal(
                card.device, card.task,
                Phrase::Untranslated("%1: %2").With(std::string(1, letter), CardTrouble(error))));
        }
        if (!DeviceIoControl(handle.Get(), FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &bytes,
                             nullptr)) {
            const DWORD error = GetLastError();
            throw CardRefused(Refusal(card.device, card.task,
                                      Say("system",
                                          "%1: is in use by another program; close what uses the "
                                          "card, then try again (%2)")
                                          .With(std::string(1, letter), SystemMessage(error))));
        }
        if (!DeviceIoControl(handle.Get(), FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &bytes,
                             nullptr)) {
            const DWORD error = GetLastError();
            throw CardRefused(Refusal(card.device, card.task,
                                      Say("system", "%1: could not be dismounted: %2")
                                          .With(std::string(1, letter), CardTrouble(error))));
        }
        volumes.push_back(std::move(handle));
    }
    Handle disk = OpenDevice(card.device, GENERIC_READ | GENERIC_WRITE,
                             FILE_FLAG_NO_BUFFERING | FILE_FLAG_WRITE_THROUGH);
    if (!disk.Valid()) {
        throw CardRefused(Refusal(card.device, card.task, CardTrouble(GetLastError())));
    }
    GET_LENGTH_INFORMATION length{};
    DISK_GEOMETRY_EX geometry{};
    DWORD bytes = 0;
    if (!DeviceIoControl(disk.Get(), IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length,
                         &bytes, nullptr) ||
        !DeviceIoControl(disk.Get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &geometry,
                         sizeof geometry, &bytes, nullptr)) {
        throw CardRefused(Refusal(card.device, card.task, CardTrouble(GetLastError())));
    }
    const auto size = static_cast<std::uint64_t>(length.Length.QuadPart);
    if (size != card.bytes || geometry.Geometry.BytesPerSector != card.sectorSize) {
        throw CardRefused(Refusal(card.device, card.task,
                                  Say("system",
                                      "the card in the reader is no longer the one that was asked "
                                      "about (its size changed)")));
    }
    return std::make_unique<WindowsOpenedCard>(
        std::make_unique<DiskCard>(std::move(disk), card.device, size,
                                   geometry.Geometry.BytesPerSector),
        std::move(volumes), card.task);
}

}  // namespace ostra
