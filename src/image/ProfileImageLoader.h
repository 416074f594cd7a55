#pragma once

#include <string>

#include "common/Notifier.h"
#include "common/Phrase.h"
#include "profile/ProfileRecord.h"
#include "system/FileSystem.h"

namespace ostra {

// Fills the table from the profile sectors of a card image: first the built-in profiles in all
// eight slots, then slots first..last from sectors first+1..last+1. Shows nothing itself.
// Returns false when last > 7 (table unchanged), the file does not open, is too short, or a
// record fails IsValidDeviceRecord (slots before it keep their loaded records).
// An I/O error while reading raises IoError; slots stored before it keep their records.
// detail, when given, tells a caller that reports it how far the load got and why it stopped.
struct ProfileLoadDetail {
    unsigned loaded = 0;  // slots first .. first + loaded - 1 hold records from the file
    Phrase problem;       // empty when the whole range was read
};
// The file is read through files.
bool LoadProfileImage(FileSystem& files, const std::string& path, unsigned first, unsigned last,
                      ProfileTable& table, Notifier& notifier, ProfileLoadDetail* detail = nullptr);
// The same through the system's files.
bool LoadProfileImage(const std::string& path, unsigned first, unsigned last, ProfileTable& table,
                      Notifier& notifier, ProfileLoadDetail* detail = nullptr);

}  // namespace ostra
