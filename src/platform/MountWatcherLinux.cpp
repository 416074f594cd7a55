#include "platform/MountWatcher.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace ostra {

MountWatcher::MountWatcher(QObject* parent, const char* mountTable) : QObject(parent) {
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
}

MountWatcher::~MountWatcher() {
    delete notifier_;
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void MountWatcher::Drain() {
    char buffer[4096];
    ::lseek(fd_, 0, SEEK_SET);
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace ostra
