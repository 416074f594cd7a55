#pragma once

#include <QObject>

#include "system/MountChanges.h"
#include "system/MountTable.h"

class QSocketNotifier;

namespace ostra {

// Says when file systems are mounted or unmounted, so that the drive list follows the cards
// while the window is open. Linux: the kernel marks the mount table with POLLPRI on every
// change. Elsewhere it never fires; Windows tells the window itself (WM_DEVICECHANGE). One
// file per system: MountWatcherLinux.cpp, MountWatcherWindows.cpp.
class MountWatcher : public QObject {
    Q_OBJECT

  public:
    explicit MountWatcher(QObject* parent, const char* mountTable = kMountTable);
    ~MountWatcher() override;
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

  signals:
    void changed();

  private:
    MountChanges changes_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ostra
