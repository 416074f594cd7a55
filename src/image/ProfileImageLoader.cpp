#include "image/ProfileImageLoader.h"

#include <cstdint>

#include "image/CardLayout.h"
#include "profile/BuiltInProfiles.h"
#include "profile/ProfileConversion.h"
#include "profile/RecordBytes.h"
#include "system/NativeFileSystem.h"

namespace ostra {

namespace {

Phrase EndsBeforeSlot(unsigned slot) {
    return Say("image", "the file ends before the sector of slot %1").With(slot);
}

}  // namespace

bool LoadProfileImage(const std::string& path, unsigned first, unsigned last, ProfileTable& table,
                      Notifier& notifier, ProfileLoadDetail* detail) {
    return LoadProfileImage(SystemFiles(), path, first, last, table, notifier, detail);
}

bool LoadProfileImage(FileSystem& files, const std::string& path, unsigned first, unsigned last,
                      ProfileTable& table, Notifier& notifier, ProfileLoadDetail* detail) {
    ProfileLoadDetail ignored;
    ProfileLoadDetail& report = detail != nullptr ? *detail : ignored;
    report = ProfileLoadDetail{};
    if (last >= kProfileCount) {
        report.problem = Say("image", "slot %1 does not exist").With(last);
        return false;
    }
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        table[slot] = MakeBuiltInProfile(slot);
    }
    const std::unique_ptr<ReadableFile> file = files.OpenRead(path);
    if (!file) {
        report.problem = Say("image", "the file cannot be opened, or is not a regular file");
        return false;
    }
    // The size rule is 32-bit unsigned arithmetic, as the recorder's tools have always used it:
    // the system sector and the profile sectors up to last's.
    constexpr auto kSector = static_cast<std::uint32_t>(kSectorSize);
    const std::uint32_t needed = (static_cast<std::uint32_t>(last) - first + 2U) * kSector;
    if (file->Length() < needed) {
        report.problem = Say("image", "the file is shorter than %1 bytes").With(needed);
        return false;
    }
    if (first > last) {
        return true;
    }
    // Read up to the first slot's sector: the file is read front to back.
    for (std::uint64_t skip = 0; skip < first + kFirstProfileSector; ++skip) {
        Sector sector;
        if (file->Read(sector.data(), sector.size()) < sector.size()) {
            report.problem = EndsBeforeSlot(first);
            return true;
        }
    }
    for (unsigned slot = first; slot <= last; ++slot) {
        Sector sector;
        if (file->Read(sector.data(), sector.size()) < sector.size()) {
            report.problem = EndsBeforeSlot(slot);
            return true;
        }
        // Only the record's bytes are looked at: not the zeros after them, not the CRC.
        ProfileRecord record = LoadRecordBytes(sector.data());
        if (!IsValidDeviceRecord(record)) {
            report.problem =
                Say("image", "the record of slot %1 fails the recorder's checks").With(slot);
            return false;
        }
        ConvertFromLoad(record, notifier);
        table[slot] = record;
        ++report.loaded;
    }
    return true;
}

}  // namespace ostra
