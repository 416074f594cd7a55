#include "platform/MountWatcher.h"

#include <QSocketNotifier>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ostra {

MountWatcher::MountWatcher(QObject* parent, const char* mountTable) : QObject(parent) {
#ifndef _WIN32
    fd_ = ::open(mountTable, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    Drain();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // The mark stays until the table is read again.
        Drain();
        emit changed();
    });
#else
    (void)mountTable;
#endif
}

MountWatcher::~MountWatcher() {
#ifndef _WIN32
    delete notifier_;
    if (fd_ >= 0) {
        ::close(fd_);
    }
#endif
}

void MountWatcher::Drain() {
#ifndef _WIN32
    char buffer[4096];
    ::lseek(fd_, 0, SEEK_SET);
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
#endif
}

}  // namespace ostra
