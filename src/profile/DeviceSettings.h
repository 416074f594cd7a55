#pragma once

#include <cstdint>

namespace ostra {

// Copied into words 19 to 22 of every record saved; filled from config.ini [InitFile].
struct DeviceSettings {
    std::uint32_t ModeType = 0;
    std::uint32_t VccControl = 0;
    std::uint32_t IllumCfg = 3;
    std::uint32_t SleepCfg = 3;
    friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};

}  // namespace ostra
