// The console's control handler stands for the signals: Ctrl-C, Ctrl-Break and closing the
// console.
#include <windows.h>

#include <csignal>
#include <string>

#include "system/Interruption.h"
#include "system/InterruptionOs.h"
#include "system/NativePathWindows.h"

namespace ostra {

std::wstring interruption::SystemName(const std::string& path) {
    return WidePath(path);
}

void interruption::RemoveFile(const wchar_t* name) {
    DeleteFileW(name);
}

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
    interruption::RemoveNoted();
    ExitProcess(128 + (event == CTRL_C_EVENT ? SIGINT : SIGTERM));
    return TRUE;
}

}  // namespace

void RemoveTemporaryOnInterrupt() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace ostra
