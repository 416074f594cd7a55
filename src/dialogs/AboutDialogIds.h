#pragma once

// Template 100, the About box: its control ids.
namespace ostra::about_dialog {

inline constexpr int kTemplate = 100;

inline constexpr int kText = 1041;
inline constexpr int kOk = 1;  // the system's IDOK

}  // namespace ostra::about_dialog
