#pragma once

#include <optional>
#include <string>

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

// True when folder holds any start-up file (a system sector file, def.bin or config.ini).
bool HoldsStartupFiles(const std::string& folder);

// The per-user folder for the recorder's files: $XDG_DATA_HOME/OstraManager (by default
// ~/.local/share/OstraManager), on Windows %LOCALAPPDATA%\OstraManager.
std::string PerUserFolder();

// Where the program takes its start-up files from, ending in the native separator: the folder
// given as its argument; without one, the working directory when it holds any start-up file
// (started from the recorder's folder, as always); otherwise the per-user folder, created on
// first use. An installed program started from a menu has the home folder as its working
// directory, which holds none of them.
std::string ChooseStartupFolder(const std::optional<std::string>& argument,
                                const std::string& workingDirectory,
                                const std::string& perUserFolder);

// The same for the running program.
std::string ChooseStartupFolder(const std::optional<std::string>& argument);

}  // namespace ostra
