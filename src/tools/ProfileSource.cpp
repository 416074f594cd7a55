#include "tools/ProfileSource.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

#include "config/TextOverrides.h"
#include "image/ProfileSetFile.h"
#include "profile/ProfileFields.h"
#include "system/NativePath.h"
#include "system/StartupFolder.h"
#include "tools/Command.h"

namespace ostra::cli {

std::string TakeValue(const std::string& command, const std::vector<std::string>& args,
                      std::size_t& i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size() || args[i + 1].empty()) {
        throw UsageError{command + ": " + option + " needs a value"};
    }
    const std::string& value = args[++i];
    if (value.rfind("--", 0) == 0) {
        throw UsageError{command + ": " + option + " needs a value, not the option " + value};
    }
    return value;
}

int ParseNumber(const std::string& command, const std::string& text, const std::string& what) {
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') {
        ++begin;
    }
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || text.empty()) {
        throw UsageError{command + ": " + what + " is not a number: " + text};
    }
    return value;
}

bool TakeWriterChoice(const std::string& command, const std::vector<std::string>& args,
                      std::size_t& i, WriterControls& controls, int& correction) {
    const std::string& a = args[i];
    if (a == "--firmware") {
        controls.IncludeFirmware = true;
    } else if (a == "--sync") {
        controls.SynchronizeTime = true;
    } else if (a == "--correction") {
        const int n = ParseNumber(command, TakeValue(command, args, i), "--correction");
        // The window's box takes digits only and the sign comes from the +/- button.
        controls.CorrectionText = std::to_string(n < 0 ? -static_cast<long long>(n) : n);
        controls.CorrectionPlus = n >= 0;
        correction = n;
    } else {
        return false;
    }
    return true;
}

void WarnOfCutCorrection(int correction, std::ostream& err) {
    if (correction > settings::kMaxCorrection || correction < -settings::kMaxCorrection) {
        const int written = correction < 0 ? -settings::kMaxCorrection : settings::kMaxCorrection;
        err << "ostra-card: --correction " << correction << " is more than "
            << settings::kMaxCorrection << " either way: " << written << " is written\n";
    }
}

std::string ProfileSource::Absolute(const std::string& path) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(FsPath(path), ec);
    if (ec && unresolved.empty()) {
        unresolved = path +
                     ": a relative path needs the working directory, which cannot be found (" +
                     ec.message() + "); give the full path";
    }
    return Utf8Path(full);
}

ProfileSource ResolveProfileSource(const std::string& command, const std::string& startupDir,
                                   const std::string& profiles) {
    const StartupFolderChoice chosen = ResolveStartupFolder(
        startupDir.empty() ? std::nullopt : std::optional<std::string>(startupDir));
    if (!chosen.refusal.Empty()) {
        throw UsageError{command + ": " + chosen.refusal.English() +
                         (startupDir.empty() ? " Give --startup-dir DIR." : "")};
    }
    ProfileSource source;
    source.startupDir = chosen.folder;
    source.profilesNamed = !profiles.empty();
    source.profiles =
        profiles.empty() ? source.startupDir + kDefaultProfilesFile : source.Absolute(profiles);
    return source;
}

bool LoadProfiles(FileSystem& files, const ProfileSource& source, ProfileTable& table,
                  ProfileNames& names, Notifier& notifier, std::ostream& err) {
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        names[slot] = DefaultProfileName(slot);
    }
    ProfileLoadDetail loaded;
    LoadProfileSet(files, source.profiles, table, notifier, &loaded, &names);
    if (loaded.problem.Empty()) {
        return true;
    }
    err << "ostra-card: " << source.profiles << ": " << loaded.problem.English();
    // A text document is read whole or not at all.
    const bool text = IsProfileSetText(source.profiles);
    if (!text) {
        err << "; "
            << (loaded.loaded == 0 ? "no slot was read"
                                   : "slots " + std::to_string(loaded.loaded) + " to " +
                                         std::to_string(kLastProfileSlot) + " were not read");
    }
    if (source.profilesNamed || text) {
        err << "; nothing written\n";
        return false;
    }
    err << "; they hold the built-in profiles\n";
    return true;
}

bool LoadWriteRequest(FileSystem& files, const ProfileSource& source, WriteRequest& request,
                      Notifier& notifier, std::ostream& err) {
    ProfileNames names;
    if (!LoadProfiles(files, source, request.table, names, notifier, err)) {
        return false;
    }
    request.startupDir = source.startupDir;
    NoTextTarget noWindow;
    ApplyTextOverrides(source.startupDir + kConfigFile, true, noWindow, request.settings);
    return true;
}

}  // namespace ostra::cli
