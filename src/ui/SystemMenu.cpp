#include "ui/SystemMenu.h"

#include <QByteArray>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ostra::ui {

#ifdef Q_OS_WIN
void AddAboutToSystemMenu(QWidget* window, const QString& text) {
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (menu == nullptr) {
        return;
    }
    const std::wstring wide = text.toStdWString();
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutCommand, wide.c_str());
}

bool IsAboutCommand(const QByteArray& eventType, void* message) {
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") {
        return false;
    }
    const MSG* msg = static_cast<const MSG*>(message);
    // The low four bits of a system command are the system's own.
    return msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == kAboutCommand;
}

bool IsDeviceChange(const QByteArray& eventType, void* message) {
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") {
        return false;
    }
    const MSG* msg = static_cast<const MSG*>(message);
    // DBT_DEVICEARRIVAL and DBT_DEVICEREMOVECOMPLETE, without pulling in dbt.h.
    return msg->message == WM_DEVICECHANGE && (msg->wParam == 0x8000 || msg->wParam == 0x8004);
}
#else
void AddAboutToSystemMenu(QWidget*, const QString&) {}

bool IsAboutCommand(const QByteArray&, void*) {
    return false;
}

bool IsDeviceChange(const QByteArray&, void*) {
    return false;
}
#endif

}  // namespace ostra::ui
