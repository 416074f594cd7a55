// Windows has no mount table to watch: the window hears of drives itself (WM_DEVICECHANGE), so
// this watcher never fires.
#include "platform/MountWatcher.h"

namespace ostra {

MountWatcher::MountWatcher(QObject* parent, const char* mountTable)
    : QObject(parent), changes_(mountTable) {}

MountWatcher::~MountWatcher() {}

}  // namespace ostra
