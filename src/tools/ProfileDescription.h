#pragma once

#include <string>

#include "profile/ProfileRecord.h"

namespace ostra::cli {

// The readable form of an editing-form record, field by field.
struct ProfileDescription {
    int number = 0;
    std::string frameSize;  // "704x288"
    std::string standard;   // "PAL" or "NTSC"
    std::string compression;
    int fps = 0;
    bool color = false;
    bool sound = false;
    int sampleRateHz = 0;
    bool vas = false;
    int vasOnLevelPercent = 0;
    int vasOnTime = 0;
    int vasOffLevelPercent = 0;
    int vasOffTime = 0;
    std::string recordType;
    bool motion = false;
    int sensitivityPercent = 0;
    int writeTime = 0;
    std::uint32_t modeType = 0, vccControl = 0, illumCfg = 0, sleepCfg = 0;
};

ProfileDescription Describe(const ProfileRecord& editing);
std::string ToText(const ProfileDescription& d);

}  // namespace ostra::cli
