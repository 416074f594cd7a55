#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/Notifier.h"
#include "image/CardWriter.h"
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

// A decimal number with an optional sign ("+5" included); what names it in the message.
int ParseNumber(const std::string& command, const std::string& text, const std::string& what);

// The window's choices beside the profiles, as options: --firmware, --sync, --correction N
// (kept in correction as given). False when args[i] is none of them.
bool TakeWriterChoice(const std::string& command, const std::vector<std::string>& args,
                      std::size_t& i, WriterControls& controls, int& correction);

// The recorder's rule cuts a correction beyond a minute, as the window does; the command line
// says so on err.
void WarnOfCutCorrection(int correction, std::ostream& err);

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

// What a write from the source shares with the window's: the profiles (LoadProfiles), the
// start-up folder and config.ini's settings, in request. False (said on err) as LoadProfiles.
bool LoadWriteRequest(FileSystem& files, const ProfileSource& source, WriteRequest& request,
                      Notifier& notifier, std::ostream& err);

}  // namespace ostra::cli
