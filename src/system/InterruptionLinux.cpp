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

}  // namespace

void RemoveTemporaryOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace ostra
