// Design notes:
// - Lock, dismount and eject the volume, as Explorer's "Eject" does. Locking fails while any
//   program has a file open on the volume, so that failure is "busy" and is tried again for a
//   short, bounded while, as on Linux.
// - Windows gives no simple list of the programs that hold a volume; the message says so.
#include <windows.h>
#include <winioctl.h>

#include "system/CardEject.h"
#include "system/NativePathWindows.h"

namespace ostra {

namespace {

EjectOutcome Failure(DWORD error, EjectFailure cause) {
    return EjectOutcome::Failed(SystemMessage(error), cause);
}

EjectOutcome EjectOnce(const std::string& root) {
    // "\\.\E:" opens the volume itself.
    const std::string volume = "\\\\.\\" + WithoutSeparator(root);
    const HANDLE handle =
        CreateFileW(WidePath(volume).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return Failure(
            error, error == ERROR_ACCESS_DENIED ? EjectFailure::NotAllowed : EjectFailure::Other);
    }
    DWORD bytes = 0;
    PREVENT_MEDIA_REMOVAL allow{FALSE};
    EjectOutcome outcome = EjectOutcome::Done();
    if (!DeviceIoControl(handle, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &bytes, nullptr)) {
        outcome = Failure(GetLastError(), EjectFailure::Busy);
    } else if (!DeviceIoControl(handle, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &bytes,
                                nullptr) ||
               !DeviceIoControl(handle, IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof allow, nullptr,
                                0, &bytes, nullptr) ||
               !DeviceIoControl(handle, IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &bytes,
                                nullptr)) {
        outcome = Failure(GetLastError(), EjectFailure::Other);
    }
    CloseHandle(handle);
    return outcome;
}

}  // namespace

EjectOutcome EjectCard(const std::string& root) {
    return AskWhileBusy([&] { return EjectOnce(root); });
}

}  // namespace ostra
