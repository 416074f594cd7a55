/*
 * Derives the per-user folder from LOCALAPPDATA and words the reason given when that holds no full
 * path.
 */
#include <string>

#include "system/NativePath.h"
#include "system/StartupFolder.h"
#include "system/StartupFolderOs.h"

namespace ostra {

std::string PerUserFolder() {
    const std::string base = startup::Environment("LOCALAPPDATA");
    // The size test comes first, so both indexed characters exist.
    const bool absolute =
        base.size() > 2 && (base[1] == ':' || (base[0] == '\\' && base[1] == '\\'));
    return absolute ? Utf8Path(FsPath(base) / "OstraManager") : std::string();
}

Phrase startup::NoPerUserFolderReason() {
    return Say("system", "LOCALAPPDATA is not set to a full path");
}

}  // namespace ostra
