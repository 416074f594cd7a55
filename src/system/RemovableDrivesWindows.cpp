// The running system's cards on Windows: GetDriveTypeA for every letter, the shared rule for
// which of them to offer, and the volume's own label and size.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "system/NativePathWindows.h"
#include "system/RemovableDrives.h"
#include "system/RemovableDrivesOs.h"

namespace ostra {

EntryLayout SystemEntryLayout() {
    return EntryLayout::RootFirst;
}

std::vector<Drive> FindRemovableDrives() {
    std::vector<DriveLetter> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        static const std::pair<UINT, DriveType> kTypes[] = {
            {DRIVE_NO_ROOT_DIR, DriveType::NoRootDir}, {DRIVE_REMOVABLE, DriveType::Removable},
            {DRIVE_FIXED, DriveType::Fixed},           {DRIVE_REMOTE, DriveType::Remote},
            {DRIVE_CDROM, DriveType::CdRom},           {DRIVE_RAMDISK, DriveType::RamDisk}};
        const UINT answer = GetDriveTypeA(root.c_str());
        DriveType type = DriveType::Unknown;
        for (const auto& [code, kind] : kTypes) {
            if (code == answer) {
                type = kind;
            }
        }
        drives.push_back({letter, type});
    }
    std::vector<Drive> found;
    for (const std::string& root : SelectRemovableLetters(drives)) {
        Drive drive{root, {}, 0};
        const std::wstring wide = WidePath(root);
        wchar_t label[MAX_PATH + 1] = {};
        if (GetVolumeInformationW(wide.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                  nullptr, 0)) {
            drive.label = Utf8FromWide(label);
        }
        ULARGE_INTEGER total{};
        if (GetDiskFreeSpaceExW(wide.c_str(), nullptr, &total, nullptr)) {
            drive.bytes = total.QuadPart;
        }
        found.push_back(drive);
    }
    return found;
}

}  // namespace ostra
