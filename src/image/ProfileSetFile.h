#pragma once

#include <string>

#include "common/Notifier.h"
#include "image/ProfileImageLoader.h"
#include "profile/ProfileSetJson.h"
#include "system/FileSystem.h"

namespace ostra {

// A profile set in text form is a .json file (the extension in any case); any other file is
// read as a card image or profile file.
bool IsProfileSetText(const std::string& path);

// Loads the eight profiles from path. An image loads as LoadProfileImage loads slots 0 to 7.
// A text document loads whole or not at all: refused, the table and names are left as they
// were, detail->problem says where and why, and the result is false. names (when given)
// receives the document's names; an image has none. An I/O error raises IoError.
bool LoadProfileSet(FileSystem& files, const std::string& path, ProfileTable& table,
                    Notifier& notifier, ProfileLoadDetail* detail = nullptr,
                    ProfileNames* names = nullptr);

// Writes the set's text form to path as a profile file is written: a link is followed, the
// mode is kept, and the old file stays until the new one is complete. False when the file
// cannot be created; FileBusy while another program writes it; IoError on a failed write.
bool SaveProfileSetText(FileSystem& files, const std::string& path, const ProfileTable& table,
                        const ProfileNames& names);

}  // namespace ostra
