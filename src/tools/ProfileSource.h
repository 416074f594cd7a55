#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/Notifier.h"
#include "profile/ProfileSetJson.h"
#include "system/FileSystem.h"

namespace ostra::cli {

// Messages go to stderr, one a line, as the window would show them.
class StreamNotifier : public Notifier {
  public:
    explicit StreamNotifier(std::ostream& err) : err_(err) {}
    void Show(const std::string& text) override { err_ << text << "\n"; }
    // Running the command is the user's Yes.
    bool AskYesNo(const std::string&) override { return true; }

  private:
    std::ostream& err_;
};

// The value after an option: present, not empty, and not the next option (a forgotten value
// would otherwise make "--card" a file name). command names the subcommand in the message.
std::string TakeValue(const std::string& command, const std::vector<std::string>& args,
                      std::size_t& i);

// Where a command finds its profiles: the start-up folder (by --startup-dir, or the window's
// rule: the working directory when it holds the recorder's files, else the per-user folder)
// and the profile set (--profiles, else the folder's def.bin), every path made whole before
// anything runs, since a write moves the working directory away.
struct ProfileSource {
    std::string startupDir;
    std::string profiles;
    bool profilesNamed = false;  // given by --profiles
    // Why a relative path could not be made whole; empty when every one was.
    std::string unresolved;
    // path made whole, or noted in unresolved.
    std::string Absolute(const std::string& path);
};
ProfileSource ResolveProfileSource(const std::string& command, const std::string& startupDir,
                                   const std::string& profiles);

// The eight profiles from the source, a card image or a profile set in text form, and their
// names. A set the user named must load whole; the start-up folder's def.bin may be partial,
// as in the window, with the built-in profiles in the slots not read. False (said on err) when
// nothing may be done with them.
bool LoadProfiles(FileSystem& files, const ProfileSource& source, ProfileTable& table,
                  ProfileNames& names, Notifier& notifier, std::ostream& err);

}  // namespace ostra::cli
