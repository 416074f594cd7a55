#pragma once

#include <optional>
#include <string>

#include "common/Phrase.h"

namespace ostra {

// The files the program reads from its start-up folder, by the names the recorder's tools use.
inline constexpr const char* kSecProfileFile = "SecProfile.bin";
inline constexpr const char* kSecFlowFile = "SecFlow.bin";
inline constexpr const char* kSecVideoFile = "SecVideo.bin";
inline constexpr const char* kDefaultProfilesFile = "def.bin";
inline constexpr const char* kConfigFile = "config.ini";
// The firmware set: the version text and the two images.
inline constexpr const char* kVersionFile = "v.txt";
inline constexpr const char* kMFirmwareFile = "m.bin";
inline constexpr const char* kCFirmwareFile = "c.bin";
// What a write makes its image from, besides the profiles (already in memory by then): no write
// may go over one of them.
inline constexpr const char* kImageSourceFiles[] = {
    kSecProfileFile, kSecFlowFile, kSecVideoFile, kVersionFile, kMFirmwareFile, kCFirmwareFile};

// The files whose presence makes the working directory the start-up folder: the ones that only
// the recorder's folder holds.
inline constexpr const char* kStartupMarkerFiles[] = {kSecProfileFile, kSecFlowFile, kSecVideoFile,
                                                      kDefaultProfilesFile, kConfigFile};
// Those names as a sentence's list ("A, B, C, D or E"), for help texts.
Phrase StartupMarkerList();

// True when folder holds any of the marker files as a regular file.
bool HoldsStartupFiles(const std::string& folder);

// The per-user folder for the recorder's files: $XDG_DATA_HOME/OstraManager, or else
// $HOME/.local/share/OstraManager, on Windows %LOCALAPPDATA%\OstraManager. Only an absolute
// value counts (the XDG rule): empty when there is none, as for a service without a home.
std::string PerUserFolder();

// Why folder cannot serve as the start-up folder (missing, not a folder, unreadable), in the
// system's words; empty when it can.
Phrase StartupFolderProblem(const std::string& folder);

// Where the program takes its start-up files from, ending in the native separator: the folder
// given as its argument; without one, the working directory when it holds a marker file
// (started from the recorder's folder, as always); otherwise the per-user folder, created on
// first use. An installed program started from a menu has the home folder as its working
// directory, which holds none of them. nullopt when it would be the per-user folder and there
// is none: nothing is created then.
std::optional<std::string> ChooseStartupFolder(const std::optional<std::string>& argument,
                                               const std::string& workingDirectory,
                                               const std::string& perUserFolder);

// The same for the running program.
std::optional<std::string> ChooseStartupFolder(const std::optional<std::string>& argument);

// The start-up folder the program runs on, or why it cannot start: a folder argument that is
// missing, not a folder or unreadable, or no per-user folder where one would be needed.
struct StartupFolderChoice {
    std::string folder;  // ending in the native separator; empty when refused
    Phrase refusal;      // a sentence for the user; empty when not refused
};
StartupFolderChoice ResolveStartupFolder(const std::optional<std::string>& argument,
                                         const std::string& workingDirectory,
                                         const std::string& perUserFolder);
StartupFolderChoice ResolveStartupFolder(const std::optional<std::string>& argument);

// What a user is told where there is no per-user folder.
Phrase NoPerUserFolderMessage();

}  // namespace ostra
