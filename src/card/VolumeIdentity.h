#pragma once

#include <cstdint>
#include <string>

namespace ostra {

// The moment a volume is made, as FAT stamps its label entry: local calendar time.
struct VolumeStamp {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// What tells one freshly formatted card from another. The labels are already in the form the
// file system holds them (see VolumeLabel.h); an empty label is none.
struct VolumeIdentity {
    std::string fatLabel;       // 11 bytes, or empty
    std::u16string exfatLabel;  // up to 11 UTF-16 units
    std::uint32_t serial = 0;
    VolumeStamp stamp;
};

}  // namespace ostra
