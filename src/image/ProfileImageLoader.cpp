#include "image/ProfileImageLoader.h"

#include <cstdint>

#include "common/StdFile.h"
#include "image/CardLayout.h"
#include "profile/BuiltInProfiles.h"
#include "profile/ProfileConversion.h"
#include "profile/RecordBytes.h"

namespace ostra {

bool LoadProfileImage(const std::string& path, unsigned first, unsigned last, ProfileTable& table,
                      Notifier& notifier) {
    if (last > 7) {
        return false;
    }
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        table[slot] = MakeBuiltInProfile(slot);
    }
    auto file = StdInputFile::Open(path);
    if (!file) {
        return false;
    }
    // The size rule is 32-bit unsigned arithmetic, as the recorder's tools have always used it.
    const std::uint32_t needed = (static_cast<std::uint32_t>(last) - first + 2U) * 512U;
    if (file->Length() < needed) {
        return false;
    }
    if (first > last) {
        return true;
    }
    file->Seek((static_cast<std::uint64_t>(first) + kFirstProfileSector) * kSectorSize);
    for (unsigned slot = first; slot <= last; ++slot) {
        Sector sector;
        if (file->Read(sector.data(), sector.size()) < sector.size()) {
            return true;
        }
        // Bytes 96 to 511, the CRC among them, are not looked at.
        ProfileRecord record = LoadRecordBytes(sector.data());
        if (!IsValidDeviceRecord(record)) {
            return false;
        }
        ConvertFromLoad(record, notifier);
        table[slot] = record;
    }
    return true;
}

}  // namespace ostra
