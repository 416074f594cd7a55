#include <windows.h>

#include <dbt.h>

#include "system/MountChanges.h"

namespace ostra {

namespace {

constexpr const wchar_t* kWindowClass = L"OstraMountChanges";

// Set by the hidden window's procedure, read by Wait on the same thread.
thread_local bool changed = false;

LRESULT CALLBACK OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE &&
        (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        changed = true;
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

MountChanges::MountChanges(const char* mountTable) {
    (void)mountTable;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = OnMessage;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    // A top-level window, never shown: volume arrivals are broadcast to top-level windows only,
    // not to message-only ones.
    window_ = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
}

MountChanges::~MountChanges() {
    if (window_ != nullptr) {
        DestroyWindow(static_cast<HWND>(window_));
    }
}

bool MountChanges::Wait(int timeoutMs) {
    changed = false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeoutMs), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return changed;
}

void MountChanges::Drain() {}

}  // namespace ostra
