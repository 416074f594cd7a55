#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "system/MountChanges.h"

namespace ostra {

MountChanges::MountChanges(const char* mountTable) {
    fd_ = ::open(mountTable, O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) {
        Drain();
    }
}

MountChanges::~MountChanges() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool MountChanges::Wait(int timeoutMs) {
    if (fd_ < 0) {
        ::poll(nullptr, 0, timeoutMs);
        return false;
    }
    pollfd watch{fd_, POLLPRI, 0};
    if (::poll(&watch, 1, timeoutMs) <= 0 || (watch.revents & (POLLPRI | POLLERR)) == 0) {
        return false;
    }
    Drain();
    return true;
}

void MountChanges::Drain() {
    // The mark stays until the table is read again.
    char buffer[4096];
    ::lseek(fd_, 0, SEEK_SET);
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace ostra
