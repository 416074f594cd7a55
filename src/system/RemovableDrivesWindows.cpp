// The running system's cards on Windows: GetDriveTypeA for every letter, the shared rule for
// which of them to offer, and the volume's own label and size.
#include <windows.h>

#include <cstdio>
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

// Works in two passes: every letter's type is gathered first and SelectRemovableLetters picks from
// them, so only the chosen roots are asked for a label and size.
std::vector<Drive> FindRemovableDrives() {
    std::vector<DriveLetter> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        // An answer that matches no row leaves the type Unknown.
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
        Drive drive;
        drive.root = root;
        const std::wstring wide = WidePath(root);
        wchar_t label[MAX_PATH + 1] = {};
        DWORD serial = 0;
        // When this fails, as for a reader with no card in it, the drive is still listed, with
        // label and volumeId empty.
        if (GetVolumeInformationW(wide.c_str(), label, MAX_PATH + 1, &serial, nullptr, nullptr,
                                  nullptr, 0)) {
            drive.label = Utf8FromWide(label);
            // As "vol" and "dir" show it: 1A2B-3C4D.
            char id[16];
            // A serial of 0x1A2B3C4D splits into 1A2B and 3C4D; the zero padding keeps four digits
            // a half, so 0x000A0001 gives 000A-0001. That is nine characters and the terminator,
            // within the buffer.
            std::snprintf(id, sizeof id, "%04lX-%04lX", static_cast<unsigned long>(serial >> 16),
                          static_cast<unsigned long>(serial & 0xFFFF));
            drive.volumeId = id;
        }
        ULARGE_INTEGER total{};
        // Asked separately from the label, so either can fail alone; on failure bytes stays 0,
        // which means unknown.
        if (GetDiskFreeSpaceExW(wide.c_str(), nullptr, &total, nullptr)) {
            drive.bytes = total.QuadPart;
        }
        found.push_back(drive);
    }
    return found;
}

}  // namespace ostra
