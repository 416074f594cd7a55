#pragma once

#include <string>

#include "profile/DeviceSettings.h"

namespace ostra {

// The five message texts, named after their keys in config.ini [Messages].
struct MessageTexts {
    std::string ErrInitNoCard = "No card present !!!!";
    std::string Warning1 = "Device must be formatted !!! \n Continue? ";
    std::string Warning2 = "Can not create file";
    std::string Warning3 = "Error load system file ";
    std::string Warning4 = "Initialization successfully complete";
    friend bool operator==(const MessageTexts&, const MessageTexts&) = default;
};

inline const char* const kBuiltInAboutMenuText = "About Ostra Manager";

// What config.ini supplies besides the control texts; the main window holds one of these.
struct InterfaceSettings {
    MessageTexts Messages;
    std::string AboutMenuText = kBuiltInAboutMenuText;
    DeviceSettings Device;
    friend bool operator==(const InterfaceSettings&, const InterfaceSettings&) = default;
};

}  // namespace ostra
