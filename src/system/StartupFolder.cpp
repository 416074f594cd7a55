// The start-up folder's rules, for every system; where the per-user folder is, each system
// says in StartupFolderLinux.cpp or StartupFolderWindows.cpp.
#include "system/StartupFolder.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>

#include "system/NativePath.h"
#include "system/StartupFolderOs.h"

namespace ostra {

namespace fs = std::filesystem;

namespace {

// The folder as text ending in the native separator, made absolute.
std::string AsFolder(const std::string& folder) {
    std::error_code ec;
    // The folder need not exist for this. The error code overload keeps a failure from throwing,
    // and the path is then used as it was given.
    fs::path path = fs::absolute(FsPath(folder), ec);
    if (ec) {
        path = FsPath(folder);
    }
    // Joining an empty path adds a separator only where none is there: "/a/b" becomes "/a/b/", and
    // "/a/b/" stays as it is.
    return Utf8Path(path / "");
}

}  // namespace

std::string startup::Environment(const char* name) {
    // getenv gives null for an unset variable, from which no std::string may be built; callers
    // can't tell unset from empty.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

Phrase StartupMarkerList() {
    std::string most;
    const std::size_t count = std::size(kStartupMarkerFiles);
    // Stops one short of the end, because the last name goes in after the "or": with five markers,
    // four are joined by commas and config.ini becomes %2.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        most += (i == 0 ? "" : ", ") + std::string(kStartupMarkerFiles[i]);
    }
    return Say("system", "%1 or %2").With(most, kStartupMarkerFiles[count - 1]);
}

// One marker is enough. A file that can't be examined counts as absent, since the error is dropped
// and the next name is tried.
bool HoldsStartupFiles(const std::string& folder) {
    for (const char* name : kStartupMarkerFiles) {
        std::error_code ec;
        if (fs::is_regular_file(FsPath(folder) / name, ec)) {
            return true;
        }
    }
    return false;
}

Phrase StartupFolderProblem(const std::string& folder) {
    std::error_code ec;
    const fs::file_status status = fs::status(FsPath(folder), ec);
    if (ec || !fs::exists(status)) {
        return Say("system", "there is no such folder");
    }
    if (!fs::is_directory(status)) {
        return Say("system", "it is not a folder");
    }
    // Opening the listing is the test of read permission: status can succeed on a folder whose
    // contents may not be listed.
    fs::directory_iterator listing(FsPath(folder), ec);
    if (ec) {
        return Say("system", "it cannot be read (%1)").With(ec.message());
    }
    return {};
}

// The first source that applies wins: argument, working directory, per-user folder. The argument
// is taken unchecked here; ResolveStartupFolder tests it before calling.
std::optional<std::string> ChooseStartupFolder(const std::optional<std::string>& argument,
                                               const std::string& workingDirectory,
                                               const std::string& perUserFolder) {
    if (argument) {
        return AsFolder(*argument);
    }
    if (HoldsStartupFiles(workingDirectory)) {
        return AsFolder(workingDirectory);
    }
    // Must come before create_directories, so that nothing is created when there is no per-user
    // folder.
    if (perUserFolder.empty()) {
        return std::nullopt;
    }
    // Created on first use; a failure shows later, as a missing file at its full path.
    std::error_code ec;
    fs::create_directories(FsPath(perUserFolder), ec);
    return AsFolder(perUserFolder);
}

std::optional<std::string> ChooseStartupFolder(const std::optional<std::string>& argument) {
    std::error_code ec;
    const std::string working = Utf8Path(fs::current_path(ec));
    return ChooseStartupFolder(argument, working, PerUserFolder());
}

// Fills either folder or refusal, not both. Only a folder the user named is checked for problems.
StartupFolderChoice ResolveStartupFolder(const std::optional<std::string>& argument,
                                         const std::string& workingDirectory,
                                         const std::string& perUserFolder) {
    if (argument) {
        const Phrase problem = StartupFolderProblem(*argument);
        if (!problem.Empty()) {
            return {{},
                    Say("system", "The folder for the recorder's files cannot be used: %1: %2.")
                        .With(*argument, problem)};
        }
    }
    if (auto folder = ChooseStartupFolder(argument, workingDirectory, perUserFolder)) {
        return {std::move(*folder), {}};
    }
    // Reached only with no argument, no marker file in the working directory and an empty
    // perUserFolder.
    return {{}, NoPerUserFolderMessage()};
}

// The reason comes from the system's own file, so the message names the variables that
// PerUserFolder reads there.
Phrase NoPerUserFolderMessage() {
    return Say("system",
               "There is no per-user folder for the recorder's files (%1). Name the folder that "
               "holds them, or start from that folder (one that holds %2).")
        .With(startup::NoPerUserFolderReason(), StartupMarkerList());
}

StartupFolderChoice ResolveStartupFolder(const std::optional<std::string>& argument) {
    std::error_code ec;
    const std::string working = Utf8Path(fs::current_path(ec));
    return ResolveStartupFolder(argument, working, PerUserFolder());
}

}  // namespace ostra
