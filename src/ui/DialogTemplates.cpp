// The three dialog templates as data, in template (tab) order.
#include <QCoreApplication>

#include "Version.h"
#include "dialogs/AboutDialogIds.h"
#include "dialogs/MainDialogIds.h"
#include "dialogs/ProfilePageIds.h"
#include "profile/ProfileFields.h"
#include "ui/DialogTemplate.h"

namespace ostra::ui {

namespace {
using K = ControlKind;
}  // namespace

const DialogSpec& MainDialogTemplate() {
    static const DialogSpec layout{
        main_dialog::kTemplate,
        "OstraManager v1.3.2",
        416,
        250,
        {
            {main_dialog::kTabs, K::Tabs, "", 5, 60, 406, 186, kTabStop, 0,
             QT_TRANSLATE_NOOP("ostra::ui::TemplateWidgets", "Profiles")},
            {main_dialog::kSaveProfiles, K::PushButton, "SaveProfiles", 83, 7, 74, 15, kTabStop},
            {main_dialog::kLoadProfiles, K::PushButton, "LoadProfiles", 5, 7, 74, 15, kTabStop},
            {main_dialog::kInitCard, K::PushButton, "InitCard", 297, 7, 75, 15, kTabStop},
            {main_dialog::kDriveList, K::DropDown, "", 376, 8, 36, 72, kTabStop | kSorted, 0,
             QT_TRANSLATE_NOOP("ostra::ui::TemplateWidgets", "Card drive")},
            {main_dialog::kProgress, K::Progress, "", 5, 23, 406, 6, kHidden, 0,
             QT_TRANSLATE_NOOP("ostra::ui::TemplateWidgets", "Write progress")},
            {main_dialog::kResetProfiles, K::PushButton, "ResetProfiles", 161, 7, 74, 15, kTabStop},
            {main_dialog::kTime, K::TimePicker, "", 307, 30, 52, 13, kTabStop | kAlignRight, 0,
             QT_TRANSLATE_NOOP("ostra::ui::TemplateWidgets", "Recorder clock time")},
            {main_dialog::kClockLabel, K::Static, "Time, time correction, data:", 172, 32, 131, 10,
             kAlignRight},
            {main_dialog::kIncludeFirmware, K::CheckBox, "Include firmware", 5, 31, 109, 10,
             kTabStop},
            {main_dialog::kCorrection, K::Edit, "", 376, 30, 35, 13, kTabStop | kDigitsOnly, 0,
             QT_TRANSLATE_NOOP("ostra::ui::TemplateWidgets", "Time correction, seconds")},
            {main_dialog::kDate, K::DatePicker, "", 307, 46, 52, 13, kTabStop | kAlignRight, 0,
             QT_TRANSLATE_NOOP("ostra::ui::TemplateWidgets", "Recorder clock date")},
            {main_dialog::kSign, K::PushButton, "+", 362, 30, 10, 13, kTabStop | kToggle, 0,
             QT_TRANSLATE_NOOP("ostra::ui::TemplateWidgets", "Correction minus")},
            {main_dialog::kSynchronizeTime, K::CheckBox, "Synchronize time", 5, 42, 69, 10,
             kTabStop},
        }};
    return layout;
}

const DialogSpec& ProfilePageTemplate() {
    static const DialogSpec layout{
        profile_page::kTemplate,
        "",
        394,
        164,
        {
            {profile_page::kProfileName, K::Static, "Profile name", 78, 0, 186, 12, kAlignCenter},
            {profile_page::kSizeBox, K::GroupBox, "Size", 7, 17, 123, 64},
            {profile_page::kSoundBox, K::GroupBox, "", 7, 80, 123, 33},
            {profile_page::kSound, K::CheckBox, "Sound", 13, 93, 56, 10, kTabStop},
            {profile_page::kRate8k, K::Radio, kSampleRateChoices[0].label, 76, 89, 47, 10, kPlain,
             profile_page::kRate8k},
            {profile_page::kRate16k, K::Radio, kSampleRateChoices[1].label, 76, 100, 48, 10, kPlain,
             profile_page::kRate8k},
            {profile_page::kCompressionBox, K::GroupBox, "Compression", 134, 17, 66, 43},
            {profile_page::kQuality, K::Radio, kCompressionLabels[0], 143, 27, 55, 10, kPlain,
             profile_page::kQuality},
            {profile_page::kHigh, K::Radio, kCompressionLabels[1], 143, 37, 55, 10, kPlain,
             profile_page::kQuality},
            {profile_page::kLow, K::Radio, kCompressionLabels[2], 143, 47, 55, 10, kPlain,
             profile_page::kQuality},
            {profile_page::kStartBox, K::GroupBox, "Start recording", 203, 17, 65, 43},
            {profile_page::kManual, K::CheckBox, "Manual", 213, 28, 54, 10, kTabStop | kDisabled},
            {profile_page::kVas, K::CheckBox, "Vas", 213, 41, 53, 10, kTabStop},
            {profile_page::kFpsBox, K::GroupBox, "Fps", 352, 17, 34, 117},
            {profile_page::kFps25, K::Radio, kFpsChoices[0].label, 357, 28, 23, 10, kPlain,
             profile_page::kFps25},
            {profile_page::kFps12, K::Radio, kFpsChoices[1].label, 357, 43, 23, 10, kPlain,
             profile_page::kFps25},
            {profile_page::kFps6, K::Radio, kFpsChoices[2].label, 357, 58, 23, 10, kPlain,
             profile_page::kFps25},
            {profile_page::kFps3, K::Radio, kFpsChoices[3].label, 357, 73, 23, 10, kPlain,
             profile_page::kFps25},
            {profile_page::kFps1, K::Radio, kFpsChoices[4].label, 357, 88, 23, 10, kPlain,
             profile_page::kFps25},
            {profile_page::kColorBox, K::GroupBox, "", 7, 112, 123, 22},
            {profile_page::kColor, K::CheckBox, "Color", 13, 120, 60, 10, kTabStop},
            {profile_page::kVasBox, K::GroupBox, "Vas", 134, 61, 215, 73, kDisabled},
            {profile_page::kVasOnLevelLabel, K::Static, "Порог срабатывания:", 140, 71, 81, 10},
            {profile_page::kVasOnTimeLabel, K::Static, "Время активизации:", 140, 87, 80, 10},
            {profile_page::kVasOffLevelLabel, K::Static, "Порог отключения:", 140, 103, 82, 10},
            {profile_page::kVasOnLevel, K::Slider, "", 223, 70, 95, 12, kTabStop | kDisabled, 0,
             "VAS trigger level"},
            {profile_page::kVasOnTime, K::Slider, "", 223, 86, 95, 12, kTabStop | kDisabled, 0,
             "VAS activation time"},
            {profile_page::kVasOffLevel, K::Slider, "", 223, 102, 95, 12, kTabStop | kDisabled, 0,
             "VAS switch-off level"},
            {profile_page::kRecordTypeBox, K::GroupBox, "Type of record", 271, 17, 78, 43},
            {profile_page::kCircular, K::Radio, kRecordTypeChoices[0].label, 279, 28, 57, 10,
             kPlain, profile_page::kCircular},
            {profile_page::kLinear, K::Radio, kRecordTypeChoices[1].label, 279, 39, 56, 10, kPlain,
             profile_page::kCircular},
            {profile_page::kPalLabel, K::Static, "PAL", 17, 27, 41, 8, kAlignCenter},
            {profile_page::kNtscLabel, K::Static, "NTSC", 77, 27, 41, 8, kAlignCenter},
            {profile_page::kPal704, K::Radio, kFrameSizeChoices[0].label, 17, 37, 43, 10, kPlain,
             profile_page::kPal704},
            {profile_page::kPal352, K::Radio, kFrameSizeChoices[1].label, 17, 47, 43, 10, kPlain,
             profile_page::kPal704},
            {profile_page::kPal176, K::Radio, kFrameSizeChoices[2].label, 17, 57, 43, 10, kPlain,
             profile_page::kPal704},
            {profile_page::kNtsc704, K::Radio, kFrameSizeChoices[3].label, 76, 37, 43, 10, kPlain,
             profile_page::kPal704},
            {profile_page::kNtsc352, K::Radio, kFrameSizeChoices[4].label, 76, 47, 43, 10, kPlain,
             profile_page::kPal704},
            {profile_page::kNtsc176, K::Radio, kFrameSizeChoices[5].label, 76, 57, 43, 10, kPlain,
             profile_page::kPal704},
            {kNoId, K::GroupBox, "", 7, 133, 379, 24},
            {profile_page::kMotion, K::CheckBox, "Motion detector", 13, 141, 85, 10, kTabStop},
            {profile_page::kSensitivity, K::Slider, "", 173, 141, 67, 12, kTabStop, 0,
             "Motion sensitivity"},
            {profile_page::kSensitivityValue, K::Static, "0", 239, 142, 17, 8,
             kAlignCenter | kValue, 0,
             QT_TRANSLATE_NOOP("ostra::ui::TemplateWidgets", "Motion sensitivity")},
            {profile_page::kSensitivityLabel, K::Static, "Sensitivity", 108, 142, 64, 8,
             kAlignRight},
            {profile_page::kWriteTimeLabel, K::Static, "Write time, sec", 264, 142, 75, 8,
             kAlignRight},
            {profile_page::kWriteTime, K::Edit, "", 345, 139, 38, 14,
             kTabStop | kDigitsOnly | kAlignRight, 0,
             QT_TRANSLATE_NOOP("ostra::ui::TemplateWidgets", "Write time, seconds")},
            {profile_page::kVasOffTime, K::Slider, "", 223, 118, 95, 12, kTabStop | kDisabled, 0,
             "VAS switch-off time"},
            {profile_page::kVasOffTimeLabel, K::Static, "Время отключения:", 140, 119, 84, 8},
            {profile_page::kVasOnLevelValue, K::Static, "0", 322, 73, 18, 8, kValue, 0,
             "VAS trigger level"},
            {profile_page::kVasOnTimeValue, K::Static, "0", 322, 89, 18, 8, kValue, 0,
             "VAS activation time"},
            {profile_page::kVasOffLevelValue, K::Static, "0", 322, 105, 18, 8, kValue, 0,
             "VAS switch-off level"},
            {profile_page::kVasOffTimeValue, K::Static, "0", 322, 121, 18, 8, kValue, 0,
             "VAS switch-off time"},
        }};
    return layout;
}

const DialogSpec& AboutDialogTemplate() {
    static const DialogSpec layout{
        about_dialog::kTemplate,
        "About OstraManager",
        259,
        79,
        {
            {kNoId, K::Icon, "", 0, 0, 20, 20, kPlain, 0, "OstraManager"},
            {about_dialog::kText, K::Static,
             "\nOstraManager Version " OSTRA_VERSION
             "\n\nConfiguration manager for the recorder's card.",
             25, 7, 227, 65, kWrap},
            {about_dialog::kOk, K::DefaultPushButton, "OK", 202, 58, 50, 14, kTabStop},
        }};
    return layout;
}

}  // namespace ostra::ui
