#pragma once

#include <QString>
#include <utility>
#include <vector>

class QWidget;

namespace ostra::ui {

// The window's own commands in its system menu (the low four bits of a system command are the
// system's own).
constexpr unsigned kAboutCommand = 16;
constexpr unsigned kCardRunCommand = 32;
constexpr unsigned kClockNowCommand = 48;
constexpr unsigned kFormatCommand = 64;
constexpr unsigned kCheckCommand = 80;

// Windows gives every window a system menu that an application may extend; elsewhere there is
// none, and the main window offers the same entry in a right-click menu and on F1 instead.
// SystemMenuWindows.cpp and SystemMenuLinux.cpp.
extern const bool kHasSystemMenu;

// Appends a separator and the entries (command, text) to the window's system menu; does
// nothing where there is no system menu.
void AddToSystemMenu(QWidget* window, const std::vector<std::pair<unsigned, QString>>& entries);

// The command of ours chosen from the system menu that a native event (nativeEvent's eventType
// and message) carries; 0 for any other event.
unsigned SystemMenuCommand(const QByteArray& eventType, void* message);

// True when a native event says a volume came or went (Windows' WM_DEVICECHANGE).
bool IsDeviceChange(const QByteArray& eventType, void* message);

}  // namespace ostra::ui
