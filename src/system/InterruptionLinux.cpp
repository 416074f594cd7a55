#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "system/Interruption.h"
#include "system/InterruptionOs.h"

namespace ostra {

std::string interruption::SystemName(const std::string& path) {
    return path;
}

void interruption::RemoveFile(const char* name) {
    ::unlink(name);
}

namespace {

void OnSignal(int signal) {
    interruption::RemoveNoted();
    _exit(128 + signal);
}

void OnStopSignal(int signal) {
    if (!interruption::NoteStop(signal)) {
        OnSignal(signal);
    }
}

void Handle(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void RemoveTemporaryOnInterrupt() {
    Handle(OnSignal);
}

void StopOnInterrupt() {
    Handle(OnStopSignal);
}

}  // namespace ostra
