#pragma once

// What RemovableDrives.cpp leaves to each system, in RemovableDrivesLinux.cpp and
// RemovableDrivesWindows.cpp. Internal to system/.

namespace ostra {

// Where the system's own drive lists put a drive's root: first, as Explorer does
// ("E:\ SDCARD 7.4 GB"), or last, after the label and the size
// ("SDCARD · 7.4 GB · /media/ann/SDCARD/").
enum class EntryLayout { RootFirst, RootLast };
EntryLayout SystemEntryLayout();

}  // namespace ostra
