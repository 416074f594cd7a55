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

int SignalOf(DWORD event) {
    return event == CTRL_C_EVENT ? SIGINT : SIGTERM;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    interruption::RemoveNoted();
    ExitProcess(128 + SignalOf(event));
    return TRUE;
}

BOOL WINAPI OnStopEvent(DWORD event) {
    // Closing the console gives no time to finish: the program ends with it.
    if (event == CTRL_CLOSE_EVENT || !interruption::NoteStop(SignalOf(event))) {
        return OnConsoleEvent(event);
    }
    return TRUE;
}

}  // namespace

void RemoveTemporaryOnInterrupt() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void StopOnInterrupt() {
    SetConsoleCtrlHandler(OnStopEvent, TRUE);
}

}  // namespace ostra
