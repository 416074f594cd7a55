#include "config/TextOverrides.h"

#include <array>
#include <string_view>

#include "common/DecimalDigits.h"
#include "config/IniReader.h"
#include "dialogs/MainDialogIds.h"
#include "dialogs/ProfilePageIds.h"

namespace ostra {

namespace {

enum class Kind { Caption, Control, Tab, Message, AboutMenu, WrappingSetting, SmallSetting };

struct Binding {
    std::string_view section;
    std::string_view key;
    Kind kind;
    Dialog dialog = Dialog::Main;
    int id = 0;                                        // control id or tab index
    std::string MessageTexts::*message = nullptr;      // Kind::Message
    std::uint32_t DeviceSettings::*setting = nullptr;  // the two setting kinds
};

constexpr Dialog kPage = Dialog::ProfilePage;

// Every section and key config.ini understands, and what each one sets.
constexpr std::array kBindings = {
    Binding{"Total", "AppName", Kind::Caption},
    Binding{"Total", "ButtonSave", Kind::Control, Dialog::Main, main_dialog::kSaveProfiles},
    Binding{"Total", "ButtonLoad", Kind::Control, Dialog::Main, main_dialog::kLoadProfiles},
    Binding{"Total", "ButtonInit", Kind::Control, Dialog::Main, main_dialog::kInitCard},
    Binding{"Total", "ButtonReset", Kind::Control, Dialog::Main, main_dialog::kResetProfiles},
    Binding{"Total", "CHKFirmware", Kind::Control, Dialog::Main, main_dialog::kIncludeFirmware},
    Binding{"Total", "TimeStamp", Kind::Control, Dialog::Main, main_dialog::kClockLabel},
    Binding{"Total", "MenuItemAbout", Kind::AboutMenu},
    Binding{"Profiles", "Prof1", Kind::Tab, Dialog::Main, 0},
    Binding{"Profiles", "Prof2", Kind::Tab, Dialog::Main, 1},
    Binding{"Profiles", "Prof3", Kind::Tab, Dialog::Main, 2},
    Binding{"Profiles", "Prof4", Kind::Tab, Dialog::Main, 3},
    Binding{"Profiles", "Prof5", Kind::Tab, Dialog::Main, 4},
    Binding{"Profiles", "Prof6", Kind::Tab, Dialog::Main, 5},
    Binding{"Profiles", "Prof7", Kind::Tab, Dialog::Main, 6},
    Binding{"Profiles", "Prof8", Kind::Tab, Dialog::Main, 7},
    Binding{"GrSize", "Name", Kind::Control, kPage, profile_page::kSizeBox},
    Binding{"GrSize", "STPAL", Kind::Control, kPage, profile_page::kPalLabel},
    Binding{"GrSize", "STNTSC", Kind::Control, kPage, profile_page::kNtscLabel},
    Binding{"GrSize", "RbPALH", Kind::Control, kPage, profile_page::kPal704},
    Binding{"GrSize", "RB1", Kind::Control, kPage, profile_page::kPal352},
    Binding{"GrSize", "RB2", Kind::Control, kPage, profile_page::kPal176},
    Binding{"GrSize", "RbNTSCH", Kind::Control, kPage, profile_page::kNtsc704},
    Binding{"GrSize", "RbNTSCM", Kind::Control, kPage, profile_page::kNtsc352},
    Binding{"GrSize", "RbNTSCL", Kind::Control, kPage, profile_page::kNtsc176},
    Binding{"MotionDetector", "Chkmotion", Kind::Control, kPage, profile_page::kMotion},
    Binding{"MotionDetector", "Sens", Kind::Control, kPage, profile_page::kSensitivityLabel},
    Binding{"MotionDetector", "Wtime", Kind::Control, kPage, profile_page::kWriteTimeLabel},
    Binding{"GrCompression", "Name", Kind::Control, kPage, profile_page::kCompressionBox},
    Binding{"GrCompression", "RB1", Kind::Control, kPage, profile_page::kQuality},
    Binding{"GrCompression", "RB2", Kind::Control, kPage, profile_page::kHigh},
    Binding{"GrCompression", "RB3", Kind::Control, kPage, profile_page::kLow},
    Binding{"GrStartRecording", "Name", Kind::Control, kPage, profile_page::kStartBox},
    Binding{"GrStartRecording", "CHK1", Kind::Control, kPage, profile_page::kManual},
    Binding{"GrStartRecording", "CHK2", Kind::Control, kPage, profile_page::kVas},
    Binding{"GrTypeOfRecord", "Name", Kind::Control, kPage, profile_page::kRecordTypeBox},
    Binding{"GrTypeOfRecord", "RB1", Kind::Control, kPage, profile_page::kCircular},
    Binding{"GrTypeOfRecord", "RB2", Kind::Control, kPage, profile_page::kLinear},
    Binding{"Fps", "Name", Kind::Control, kPage, profile_page::kFpsBox},
    Binding{"Fps", "RB1", Kind::Control, kPage, profile_page::kFps25},
    Binding{"Fps", "RB2", Kind::Control, kPage, profile_page::kFps12},
    Binding{"Fps", "RB3", Kind::Control, kPage, profile_page::kFps6},
    Binding{"Fps", "RB4", Kind::Control, kPage, profile_page::kFps3},
    Binding{"Fps", "RB5", Kind::Control, kPage, profile_page::kFps1},
    Binding{"Sound", "CHKSND", Kind::Control, kPage, profile_page::kSound},
    Binding{"Sound", "RB1", Kind::Control, kPage, profile_page::kRate8k},
    Binding{"Sound", "RB2", Kind::Control, kPage, profile_page::kRate16k},
    Binding{"Color", "CHK", Kind::Control, kPage, profile_page::kColor},
    Binding{"Vas", "Slider1", Kind::Control, kPage, profile_page::kVasOnLevelLabel},
    Binding{"Vas", "Slider2", Kind::Control, kPage, profile_page::kVasOnTimeLabel},
    Binding{"Vas", "Slider3", Kind::Control, kPage, profile_page::kVasOffLevelLabel},
    Binding{"Vas", "Slider4", Kind::Control, kPage, profile_page::kVasOffTimeLabel},
    Binding{.section = "InitFile",
            .key = "ModeType",
            .kind = Kind::WrappingSetting,
            .setting = &DeviceSettings::ModeType},
    Binding{.section = "InitFile",
            .key = "VccControl",
            .kind = Kind::WrappingSetting,
            .setting = &DeviceSettings::VccControl},
    Binding{.section = "InitFile",
            .key = "IllumCfg",
            .kind = Kind::SmallSetting,
            .setting = &DeviceSettings::IllumCfg},
    Binding{.section = "InitFile",
            .key = "SleepCfg",
            .kind = Kind::SmallSetting,
            .setting = &DeviceSettings::SleepCfg},
    Binding{.section = "Messages",
            .key = "ErrInitNoCard",
            .kind = Kind::Message,
            .message = &MessageTexts::ErrInitNoCard},
    Binding{.section = "Messages",
            .key = "Warning1",
            .kind = Kind::Message,
            .message = &MessageTexts::Warning1},
    Binding{.section = "Messages",
            .key = "Warning2",
            .kind = Kind::Message,
            .message = &MessageTexts::Warning2},
    Binding{.section = "Messages",
            .key = "Warning3",
            .kind = Kind::Message,
            .message = &MessageTexts::Warning3},
    Binding{.section = "Messages",
            .key = "Warning4",
            .kind = Kind::Message,
            .message = &MessageTexts::Warning4},
};

bool IsKnownSection(std::string_view name) {
    for (const Binding& b : kBindings) {
        if (b.section == name) {
            return true;
        }
    }
    return false;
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
            settings.Messages.*b.message = value;
            break;
        case Kind::AboutMenu:
            settings.AboutMenuText = value;
            break;
        case Kind::WrappingSetting:
            settings.Device.*b.setting = ParseWrappingSetting(value);
            break;
        case Kind::SmallSetting:
            settings.Device.*b.setting = ParseSmallSetting(value);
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

}  // namespace

std::vector<ControlRef> OverriddenControls() {
    std::vector<ControlRef> controls;
    for (const Binding& b : kBindings) {
        if (b.kind == Kind::Control) {
            controls.push_back({b.dialog, b.id});
        }
    }
    return controls;
}

std::uint32_t ParseWrappingSetting(const std::string& value) {
    const DecimalDigits digits = ReadDecimalDigits(value);
    return digits.allDigits ? digits.value : 0;
}

std::uint32_t ParseSmallSetting(const std::string& value) {
    const DecimalDigits digits = ReadDecimalDigits(value);
    return digits.allDigits && digits.value <= 3 ? digits.value : 3;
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
