// Design notes:
// - A signal handler may only do what is safe at any moment: the name is kept in a fixed
//   buffer, complete before it is marked as there, and the handler only unlinks and exits.
// - On Windows the console's control handler runs on a thread of its own; the same buffer
//   serves. The handlers are in InterruptionLinux.cpp and InterruptionWindows.cpp.
#include "system/Interruption.h"

#include <csignal>
#include <cstring>

#include "system/InterruptionOs.h"

namespace ostra {

namespace {

using interruption::NameChar;

NameChar noted[4096];
volatile std::sig_atomic_t isNoted = 0;
volatile std::sig_atomic_t stopSignal = 0;

}  // namespace

bool interruption::NoteStop(int signal) {
    if (stopSignal != 0) {
        return false;
    }
    stopSignal = signal;
    return true;
}

int StopSignal() {
    return stopSignal;
}

void interruption::RemoveNoted() {
    if (isNoted != 0) {
        RemoveFile(noted);
    }
}

void NoteTemporary(const std::string& path) {
    isNoted = 0;
    const std::basic_string<NameChar> name = interruption::SystemName(path);
    // A name too long for the buffer is not noted: a later save removes what is left.
    if (name.size() < sizeof noted / sizeof noted[0]) {
        std::memcpy(noted, name.c_str(), (name.size() + 1) * sizeof(NameChar));
        isNoted = 1;
    }
}

void ForgetTemporary() {
    isNoted = 0;
}

}  // namespace ostra
