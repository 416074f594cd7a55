// Design notes:
// - A signal handler may only do what is safe at any moment: the name is kept in a fixed
//   buffer, complete before it is marked as there, and the handler only unlinks and exits.
// - On Windows the console's control handler runs on a thread of its own; the same buffer
//   serves.
#include "system/Interruption.h"

#include <csignal>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "system/NativePath.h"
#else
#include <unistd.h>
#endif

namespace ostra {

namespace {

#ifdef _WIN32
using NameChar = wchar_t;
#else
using NameChar = char;
#endif

NameChar noted[4096];
volatile std::sig_atomic_t isNoted = 0;

void RemoveNoted() {
    if (isNoted != 0) {
#ifdef _WIN32
        DeleteFileW(noted);
#else
        ::unlink(noted);
#endif
    }
}

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
    RemoveNoted();
    ExitProcess(128 + (event == CTRL_C_EVENT ? SIGINT : SIGTERM));
    return TRUE;
}
#else
void OnSignal(int signal) {
    RemoveNoted();
    _exit(128 + signal);
}
#endif

}  // namespace

void NoteTemporary(const std::string& path) {
    isNoted = 0;
#ifdef _WIN32
    const std::wstring name = WidePath(path);
#else
    const std::string& name = path;
#endif
    // A name too long for the buffer is not noted: a later save removes what is left.
    if (name.size() < sizeof noted / sizeof noted[0]) {
        std::memcpy(noted, name.c_str(), (name.size() + 1) * sizeof(NameChar));
        isNoted = 1;
    }
}

void ForgetTemporary() {
    isNoted = 0;
}

void RemoveTemporaryOnInterrupt() {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

}  // namespace ostra
