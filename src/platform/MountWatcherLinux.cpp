#include <QSocketNotifier>

#include "platform/MountWatcher.h"

namespace ostra {

MountWatcher::MountWatcher(QObject* parent, const char* mountTable)
    : QObject(parent), changes_(mountTable) {
    if (changes_.Descriptor() < 0) {
        return;
    }
    notifier_ = new QSocketNotifier(changes_.Descriptor(), QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        changes_.Drain();
        emit changed();
    });
}

MountWatcher::~MountWatcher() {
    delete notifier_;
}

}  // namespace ostra
