#pragma once

#include <QString>

class QWidget;

namespace ostra::ui {

// The About entry's command in the window's system menu.
constexpr unsigned kAboutCommand = 16;

// Windows gives every window a system menu that an application may extend; elsewhere there is
// none, and the main window offers the same entry in a right-click menu and on F1 instead.
constexpr bool kHasSystemMenu =
#ifdef Q_OS_WIN
    true;
#else
    false;
#endif

// Appends a separator and the About entry (command 16) to the window's system menu; does
// nothing where there is no system menu.
void AddAboutToSystemMenu(QWidget* window, const QString& text);

// True when a native event (nativeEvent's eventType and message) is the About command chosen
// from the system menu.
bool IsAboutCommand(const QByteArray& eventType, void* message);

// True when a native event says a volume came or went (Windows' WM_DEVICECHANGE).
bool IsDeviceChange(const QByteArray& eventType, void* message);

}  // namespace ostra::ui
