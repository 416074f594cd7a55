#include "system/StartupFolder.h"

#include <cstdlib>
#include <filesystem>

#include "system/NativePath.h"

namespace ostra {

namespace fs = std::filesystem;

namespace {

// The folder as text ending in the native separator, made absolute.
std::string AsFolder(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(FsPath(folder), ec);
    if (ec) {
        path = FsPath(folder);
    }
    return Utf8Path(path / "");
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

bool HoldsStartupFiles(const std::string& folder) {
    for (const char* name :
         {kSecProfileFile, kSecFlowFile, kSecVideoFile, kDefaultProfilesFile, kConfigFile}) {
        std::error_code ec;
        if (fs::exists(FsPath(folder) / name, ec)) {
            return true;
        }
    }
    return false;
}

std::string PerUserFolder() {
#ifdef _WIN32
    std::string base = Environment("LOCALAPPDATA");
    if (base.empty()) {
        base = Environment("USERPROFILE") + "\\AppData\\Local";
    }
    return Utf8Path(FsPath(base) / "OstraManager");
#else
    std::string base = Environment("XDG_DATA_HOME");
    // The XDG rule: a relative value is to be ignored.
    if (base.empty() || base.front() != '/') {
        base = Environment("HOME") + "/.local/share";
    }
    return base + "/OstraManager";
#endif
}

std::string ChooseStartupFolder(const std::optional<std::string>& argument,
                                const std::string& workingDirectory,
                                const std::string& perUserFolder) {
    if (argument) {
        return AsFolder(*argument);
    }
    if (HoldsStartupFiles(workingDirectory)) {
        return AsFolder(workingDirectory);
    }
    // Created on first use; a failure shows later, as a missing file at its full path.
    std::error_code ec;
    fs::create_directories(FsPath(perUserFolder), ec);
    return AsFolder(perUserFolder);
}

std::string ChooseStartupFolder(const std::optional<std::string>& argument) {
    std::error_code ec;
    const std::string working = Utf8Path(fs::current_path(ec));
    return ChooseStartupFolder(argument, working, PerUserFolder());
}

}  // namespace ostra
