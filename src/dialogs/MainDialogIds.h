#pragma once

// Template 102, the main window: its control ids, the one way in for the template, config.ini's
// text bindings, the window's code and the tests.
namespace ostra::main_dialog {

inline constexpr int kTemplate = 102;

inline constexpr int kTabs = 1000;
inline constexpr int kSaveProfiles = 1025;
inline constexpr int kLoadProfiles = 1026;
inline constexpr int kInitCard = 1027;
inline constexpr int kResetProfiles = 1028;
inline constexpr int kSign = 1033;  // the +/- button of the correction
inline constexpr int kDriveList = 1039;
inline constexpr int kProgress = 1040;
inline constexpr int kTime = 1048;
inline constexpr int kIncludeFirmware = 1049;
inline constexpr int kClockLabel = 1050;
inline constexpr int kCorrection = 1051;
inline constexpr int kDate = 1052;
inline constexpr int kSynchronizeTime = 1080;

}  // namespace ostra::main_dialog
