#include "ui/SystemMenu.h"

#include <QByteArray>
#include <QWidget>

#include <windows.h>

namespace ostra::ui {

const bool kHasSystemMenu = true;

void AddToSystemMenu(QWidget* window, const std::vector<std::pair<unsigned, QString>>& entries) {
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (menu == nullptr) {
        return;
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (const auto& [command, text] : entries) {
        const std::wstring wide = text.toStdWString();
        AppendMenuW(menu, MF_STRING, command, wide.c_str());
    }
}

unsigned SystemMenuCommand(const QByteArray& eventType, void* message) {
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") {
        return 0;
    }
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SYSCOMMAND) {
        return 0;
    }
    // The low four bits of a system command are the system's own.
    const auto command = static_cast<unsigned>(msg->wParam & 0xFFF0);
    for (const unsigned ours :
         {kAboutCommand, kCardRunCommand, kClockNowCommand, kFormatCommand, kCheckCommand}) {
        if (command == ours) {
            return command;
        }
    }
    return 0;
}

bool IsDeviceChange(const QByteArray& eventType, void* message) {
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") {
        return false;
    }
    const MSG* msg = static_cast<const MSG*>(message);
    // DBT_DEVICEARRIVAL and DBT_DEVICEREMOVECOMPLETE, without pulling in dbt.h.
    return msg->message == WM_DEVICECHANGE && (msg->wParam == 0x8000 || msg->wParam == 0x8004);
}

}  // namespace ostra::ui
