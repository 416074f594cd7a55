#include "config/TextOverrides.h"

#include <array>
#include <string_view>

#include "config/IniReader.h"

namespace ostra {

namespace {

enum class Kind { Caption, Control, Tab, Message, AboutMenu, WrappingSetting, SmallSetting };

struct Binding {
    std::string_view section;
    std::string_view key;
    Kind kind;
    Dialog dialog = Dialog::Main;
    int id = 0;  // control id, tab index, or the member index below
};

enum Member { ErrInitNoCard, Warning1, Warning2, Warning3, Warning4 };
enum Setting { ModeType, VccControl, IllumCfg, SleepCfg };

constexpr Dialog kPage = Dialog::ProfilePage;

// Every section and key config.ini understands, and what each one sets.
constexpr std::array kBindings = {
    Binding{"Total", "AppName", Kind::Caption},
    Binding{"Total", "ButtonSave", Kind::Control, Dialog::Main, 1025},
    Binding{"Total", "ButtonLoad", Kind::Control, Dialog::Main, 1026},
    Binding{"Total", "ButtonInit", Kind::Control, Dialog::Main, 1027},
    Binding{"Total", "ButtonReset", Kind::Control, Dialog::Main, 1028},
    Binding{"Total", "CHKFirmware", Kind::Control, Dialog::Main, 1049},
    Binding{"Total", "TimeStamp", Kind::Control, Dialog::Main, 1050},
    Binding{"Total", "MenuItemAbout", Kind::AboutMenu},
    Binding{"Profiles", "Prof1", Kind::Tab, Dialog::Main, 0},
    Binding{"Profiles", "Prof2", Kind::Tab, Dialog::Main, 1},
    Binding{"Profiles", "Prof3", Kind::Tab, Dialog::Main, 2},
    Binding{"Profiles", "Prof4", Kind::Tab, Dialog::Main, 3},
    Binding{"Profiles", "Prof5", Kind::Tab, Dialog::Main, 4},
    Binding{"Profiles", "Prof6", Kind::Tab, Dialog::Main, 5},
    Binding{"Profiles", "Prof7", Kind::Tab, Dialog::Main, 6},
    Binding{"Profiles", "Prof8", Kind::Tab, Dialog::Main, 7},
    Binding{"GrSize", "Name", Kind::Control, kPage, 1002},
    Binding{"GrSize", "STPAL", Kind::Control, kPage, 1057},
    Binding{"GrSize", "STNTSC", Kind::Control, kPage, 1058},
    Binding{"GrSize", "RbPALH", Kind::Control, kPage, 1056},
    Binding{"GrSize", "RB1", Kind::Control, kPage, 1003},
    Binding{"GrSize", "RB2", Kind::Control, kPage, 1004},
    Binding{"GrSize", "RbNTSCH", Kind::Control, kPage, 1059},
    Binding{"GrSize", "RbNTSCM", Kind::Control, kPage, 1060},
    Binding{"GrSize", "RbNTSCL", Kind::Control, kPage, 1061},
    Binding{"MotionDetector", "Chkmotion", Kind::Control, kPage, 1033},
    Binding{"MotionDetector", "Sens", Kind::Control, kPage, 1077},
    Binding{"MotionDetector", "Wtime", Kind::Control, kPage, 1078},
    Binding{"GrCompression", "Name", Kind::Control, kPage, 1027},
    Binding{"GrCompression", "RB1", Kind::Control, kPage, 1010},
    Binding{"GrCompression", "RB2", Kind::Control, kPage, 1011},
    Binding{"GrCompression", "RB3", Kind::Control, kPage, 1012},
    Binding{"GrStartRecording", "Name", Kind::Control, kPage, 1028},
    Binding{"GrStartRecording", "CHK1", Kind::Control, kPage, 1013},
    Binding{"GrStartRecording", "CHK2", Kind::Control, kPage, 1014},
    Binding{"GrTypeOfRecord", "Name", Kind::Control, kPage, 1030},
    Binding{"GrTypeOfRecord", "RB1", Kind::Control, kPage, 1031},
    Binding{"GrTypeOfRecord", "RB2", Kind::Control, kPage, 1032},
    Binding{"Fps", "Name", Kind::Control, kPage, 1034},
    Binding{"Fps", "RB1", Kind::Control, kPage, 1015},
    Binding{"Fps", "RB2", Kind::Control, kPage, 1017},
    Binding{"Fps", "RB3", Kind::Control, kPage, 1018},
    Binding{"Fps", "RB4", Kind::Control, kPage, 1019},
    Binding{"Fps", "RB5", Kind::Control, kPage, 1020},
    Binding{"Sound", "CHKSND", Kind::Control, kPage, 1007},
    Binding{"Sound", "RB1", Kind::Control, kPage, 1008},
    Binding{"Sound", "RB2", Kind::Control, kPage, 1009},
    Binding{"Color", "CHK", Kind::Control, kPage, 1016},
    Binding{"Vas", "Slider1", Kind::Control, kPage, 1036},
    Binding{"Vas", "Slider2", Kind::Control, kPage, 1037},
    Binding{"Vas", "Slider3", Kind::Control, kPage, 1038},
    Binding{"Vas", "Slider4", Kind::Control, kPage, 1076},
    Binding{"InitFile", "ModeType", Kind::WrappingSetting, Dialog::Main, ModeType},
    Binding{"InitFile", "VccControl", Kind::WrappingSetting, Dialog::Main, VccControl},
    Binding{"InitFile", "IllumCfg", Kind::SmallSetting, Dialog::Main, IllumCfg},
    Binding{"InitFile", "SleepCfg", Kind::SmallSetting, Dialog::Main, SleepCfg},
    Binding{"Messages", "ErrInitNoCard", Kind::Message, Dialog::Main, ErrInitNoCard},
    Binding{"Messages", "Warning1", Kind::Message, Dialog::Main, Warning1},
    Binding{"Messages", "Warning2", Kind::Message, Dialog::Main, Warning2},
    Binding{"Messages", "Warning3", Kind::Message, Dialog::Main, Warning3},
    Binding{"Messages", "Warning4", Kind::Message, Dialog::Main, Warning4},
};

bool IsKnownSection(std::string_view name) {
    for (const Binding& b : kBindings) {
        if (b.section == name) {
            return true;
        }
    }
    return false;
}

std::string& MessageField(MessageTexts& texts, int member) {
    switch (member) {
        case ErrInitNoCard:
            return texts.ErrInitNoCard;
        case Warning1:
            return texts.Warning1;
        case Warning2:
            return texts.Warning2;
        case Warning3:
            return texts.Warning3;
        default:
            return texts.Warning4;
    }
}

std::uint32_t& SettingField(DeviceSettings& device, int setting) {
    switch (setting) {
        case ModeType:
            return device.ModeType;
        case VccControl:
            return device.VccControl;
        case IllumCfg:
            return device.IllumCfg;
        default:
            return device.SleepCfg;
    }
}

void Apply(const Binding& b, const std::string& value, TextTarget& target,
           InterfaceSettings& settings) {
    switch (b.kind) {
        case Kind::Caption:
            target.SetCaption(value);
            break;
        case Kind::Control:
            target.SetControlText(b.dialog, b.id, value);
            break;
        case Kind::Tab:
            target.SetTabText(b.id, value);
            target.SetProfileName(b.id, value);
            break;
        case Kind::Message:
            MessageField(settings.Messages, b.id) = value;
            break;
        case Kind::AboutMenu:
            settings.AboutMenuText = value;
            break;
        case Kind::WrappingSetting:
            SettingField(settings.Device, b.id) = ParseWrappingSetting(value);
            break;
        case Kind::SmallSetting:
            SettingField(settings.Device, b.id) = ParseSmallSetting(value);
            break;
    }
}

// Reads the section's key lines until it ends, applying each match at once, in file order.
void ApplySection(IniReader& reader, const std::string& section, TextTarget& target,
                  InterfaceSettings& settings) {
    std::string key;
    std::string value;
    while (reader.NextKey(key, value, true, true) == IniReader::KeyRead) {
        for (const Binding& b : kBindings) {
            if (b.section == section && b.key == key) {
                Apply(b, value, target, settings);
            }
        }
    }
}

// Digits in order, modulo 2^32; nullopt at the first non-digit.
std::optional<std::uint32_t> ParseDigits(const std::string& value) {
    std::uint32_t result = 0;
    for (char c : value) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        result = result * 10U + static_cast<std::uint32_t>(c - '0');
    }
    return result;
}

}  // namespace

std::uint32_t ParseWrappingSetting(const std::string& value) {
    return ParseDigits(value).value_or(0);
}

std::uint32_t ParseSmallSetting(const std::string& value) {
    const std::optional<std::uint32_t> digits = ParseDigits(value);
    return digits && *digits <= 3 ? *digits : 3;
}

bool ApplyTextOverrides(const std::string& path, bool AllSections, TextTarget& target,
                        InterfaceSettings& settings) {
    settings = InterfaceSettings{};
    IniReader reader;
    if (!reader.Open(path)) {
        return false;
    }
    std::string name;
    while (reader.NextSection(name)) {
        if (name == "Total" || (AllSections && IsKnownSection(name))) {
            ApplySection(reader, name, target, settings);
        }
    }
    return true;
}

std::optional<std::string> ReadAboutText(const std::string& path) {
    IniReader reader;
    if (!reader.Open(path)) {
        return std::nullopt;
    }
    std::string name;
    while (reader.NextSection(name)) {
        if (name != "About") {
            continue;
        }
        std::string text;
        std::string key;
        std::string value;
        while (reader.NextKey(key, value, false, true) == IniReader::KeyRead) {
            if (key == "a") {
                text += value;
                text += '\n';
            }
        }
        return text;
    }
    return std::nullopt;
}

}  // namespace ostra
