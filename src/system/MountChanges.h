#pragma once

#include "system/MountTable.h"

namespace ostra {

// Says when file systems may have been mounted or unmounted, so that a list of cards can be
// read again then and only then. Linux: the kernel marks the mount table with POLLPRI on every
// change. Windows: the system tells its top-level windows of volumes coming and going
// (WM_DEVICECHANGE), so a hidden one listens; it belongs to the thread that made it, which is
// the one to wait. MountChangesLinux.cpp, MountChangesWindows.cpp.
class MountChanges {
  public:
    explicit MountChanges(const char* mountTable = kMountTable);
    ~MountChanges();
    MountChanges(const MountChanges&) = delete;
    MountChanges& operator=(const MountChanges&) = delete;

    // Waits at most timeoutMs for a change; true when one came. Returns early on a signal.
    bool Wait(int timeoutMs);
    // Linux: the descriptor that an event loop watches for the mark (an exception condition);
    // -1 elsewhere, or when the table cannot be read.
    int Descriptor() const { return fd_; }
    // Takes the mark off once a change has been seen.
    void Drain();

  private:
    int fd_ = -1;
    void* window_ = nullptr;
};

}  // namespace ostra
