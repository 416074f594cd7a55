#pragma once

// Template 129, the profile page inside the main window's tabs: its control ids, the one way in
// for the template, config.ini's text bindings, the page's code and the tests.
namespace ostra::profile_page {

inline constexpr int kTemplate = 129;

inline constexpr int kProfileName = 1001;

// Picture size: group box, column headings, and the six buttons of one radio group.
inline constexpr int kSizeBox = 1002;
inline constexpr int kPalLabel = 1057;
inline constexpr int kNtscLabel = 1058;
inline constexpr int kPal704 = 1056;
inline constexpr int kPal352 = 1003;
inline constexpr int kPal176 = 1004;
inline constexpr int kNtsc704 = 1059;
inline constexpr int kNtsc352 = 1060;
inline constexpr int kNtsc176 = 1061;

inline constexpr int kSoundBox = 1006;
inline constexpr int kSound = 1007;
inline constexpr int kRate8k = 1008;
inline constexpr int kRate16k = 1009;

inline constexpr int kCompressionBox = 1027;
inline constexpr int kQuality = 1010;
inline constexpr int kHigh = 1011;
inline constexpr int kLow = 1012;

inline constexpr int kStartBox = 1028;
inline constexpr int kManual = 1013;
inline constexpr int kVas = 1014;

inline constexpr int kFpsBox = 1034;
inline constexpr int kFps25 = 1015;
inline constexpr int kFps12 = 1017;
inline constexpr int kFps6 = 1018;
inline constexpr int kFps3 = 1019;
inline constexpr int kFps1 = 1020;

inline constexpr int kColorBox = 1026;
inline constexpr int kColor = 1016;

inline constexpr int kRecordTypeBox = 1030;
inline constexpr int kCircular = 1031;
inline constexpr int kLinear = 1032;

// The VAS group: four labels, four sliders and the four values beside them.
inline constexpr int kVasBox = 1035;
inline constexpr int kVasOnLevelLabel = 1036;
inline constexpr int kVasOnTimeLabel = 1037;
inline constexpr int kVasOffLevelLabel = 1038;
inline constexpr int kVasOffTimeLabel = 1076;
inline constexpr int kVasOnLevel = 1022;
inline constexpr int kVasOnTime = 1023;
inline constexpr int kVasOffLevel = 1024;
inline constexpr int kVasOffTime = 1070;
inline constexpr int kVasOnLevelValue = 1071;
inline constexpr int kVasOnTimeValue = 1072;
inline constexpr int kVasOffLevelValue = 1073;
inline constexpr int kVasOffTimeValue = 1074;

inline constexpr int kMotion = 1033;
inline constexpr int kSensitivityLabel = 1077;
inline constexpr int kSensitivity = 1065;
inline constexpr int kSensitivityValue = 1068;
inline constexpr int kWriteTimeLabel = 1078;
inline constexpr int kWriteTime = 1069;

// A radio group is known by the id of its first button.
inline constexpr int kFrameSizeGroup = kPal704;
inline constexpr int kSampleRateGroup = kRate8k;
inline constexpr int kCompressionGroup = kQuality;
inline constexpr int kFpsGroup = kFps25;
inline constexpr int kRecordTypeGroup = kCircular;

}  // namespace ostra::profile_page
