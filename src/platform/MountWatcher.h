#pragma once

#include <QObject>

class QSocketNotifier;

namespace ostra {

// Says when file systems are mounted or unmounted, so that the drive list follows the cards
// while the window is open. Linux: the kernel marks the mount table with POLLPRI on every
// change. Elsewhere it never fires; Windows tells the window itself (WM_DEVICECHANGE).
class MountWatcher : public QObject {
    Q_OBJECT

  public:
    explicit MountWatcher(QObject* parent, const char* mountTable = "/proc/self/mountinfo");
    ~MountWatcher() override;
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

  signals:
    void changed();

  private:
    void Drain();
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ostra
