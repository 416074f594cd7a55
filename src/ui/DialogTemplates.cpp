// The three dialog templates as data, in template (tab) order.
#include "Version.h"
#include "ui/DialogTemplate.h"

namespace ostra::ui {

namespace {
using K = ControlKind;
}  // namespace

const DialogSpec& MainDialogTemplate() {
    static const DialogSpec layout{
        102,
        "OstraManager v1.3.2",
        416,
        250,
        {
            {1000, K::Tabs, "", 5, 60, 406, 186, kTabStop, 0, "Profiles"},
            {1025, K::PushButton, "SaveProfiles", 83, 7, 74, 15, kTabStop},
            {1026, K::PushButton, "LoadProfiles", 5, 7, 74, 15, kTabStop},
            {1027, K::PushButton, "InitCard", 297, 7, 75, 15, kTabStop},
            {1039, K::DropDown, "", 376, 8, 36, 72, kTabStop | kSorted, 0, "Card drive"},
            {1040, K::Progress, "", 5, 23, 6, 8, kHidden, 0, "Progress"},
            {1028, K::PushButton, "ResetProfiles", 161, 7, 74, 15, kTabStop},
            {1048, K::TimePicker, "", 307, 30, 52, 13, kTabStop | kAlignRight, 0,
             "Recorder clock time"},
            {1050, K::Static, "Time, time correction, data:", 172, 32, 131, 10, kAlignRight},
            {1049, K::CheckBox, "Include firmware", 5, 31, 109, 10, kTabStop},
            {1051, K::Edit, "", 376, 30, 35, 13, kTabStop | kDigitsOnly, 0,
             "Time correction, seconds"},
            {1052, K::DatePicker, "", 307, 46, 52, 13, kTabStop | kAlignRight, 0,
             "Recorder clock date"},
            {1033, K::PushButton, "+", 362, 30, 10, 13, kTabStop, 0, "Correction plus"},
            {1080, K::CheckBox, "Synchronize time", 5, 42, 69, 10, kTabStop},
        }};
    return layout;
}

const DialogSpec& ProfilePageTemplate() {
    static const DialogSpec layout{
        129,
        "",
        394,
        164,
        {
            {1001, K::Static, "Profile name", 78, 0, 186, 12, kAlignCenter},
            {1002, K::GroupBox, "Size", 7, 17, 123, 64},
            {1006, K::GroupBox, "", 7, 80, 123, 33},
            {1007, K::CheckBox, "Sound", 13, 93, 56, 10, kTabStop},
            {1008, K::Radio, "8 kHz", 76, 89, 47, 10, kPlain, 1008},
            {1009, K::Radio, "16 kHz", 76, 100, 48, 10, kPlain, 1008},
            {1027, K::GroupBox, "Compression", 134, 17, 66, 43},
            {1010, K::Radio, "Quality", 143, 27, 55, 10, kPlain, 1010},
            {1011, K::Radio, "High", 143, 37, 55, 10, kPlain, 1010},
            {1012, K::Radio, "Low", 143, 47, 55, 10, kPlain, 1010},
            {1028, K::GroupBox, "Start recording", 203, 17, 65, 43},
            {1013, K::CheckBox, "Manual", 213, 28, 54, 10, kTabStop | kDisabled},
            {1014, K::CheckBox, "Vas", 213, 41, 53, 10, kTabStop},
            {1034, K::GroupBox, "Fps", 352, 17, 34, 117},
            {1015, K::Radio, "25", 357, 28, 23, 10, kPlain, 1015},
            {1017, K::Radio, "12", 357, 43, 23, 10, kPlain, 1015},
            {1018, K::Radio, "6", 357, 58, 23, 10, kPlain, 1015},
            {1019, K::Radio, "3", 357, 73, 23, 10, kPlain, 1015},
            {1020, K::Radio, "1", 357, 88, 23, 10, kPlain, 1015},
            {1026, K::GroupBox, "", 7, 112, 123, 22},
            {1016, K::CheckBox, "Color", 13, 120, 60, 10, kTabStop},
            {1035, K::GroupBox, "Vas", 134, 61, 215, 73, kDisabled},
            {1036, K::Static, "Порог срабатывания:", 140, 71, 81, 10},
            {1037, K::Static, "Время активизации:", 140, 87, 80, 10},
            {1038, K::Static, "Порог отключения:", 140, 103, 82, 10},
            {1022, K::Slider, "", 223, 70, 95, 12, kTabStop | kDisabled, 0, "VAS trigger level"},
            {1023, K::Slider, "", 223, 86, 95, 12, kTabStop | kDisabled, 0, "VAS activation time"},
            {1024, K::Slider, "", 223, 102, 95, 12, kTabStop | kDisabled, 0,
             "VAS switch-off level"},
            {1030, K::GroupBox, "Type of record", 271, 17, 78, 43},
            {1031, K::Radio, "Circular", 279, 28, 57, 10, kPlain, 1031},
            {1032, K::Radio, "Linear", 279, 39, 56, 10, kPlain, 1031},
            {1057, K::Static, "PAL", 17, 27, 41, 8, kAlignCenter},
            {1058, K::Static, "NTSC", 77, 27, 41, 8, kAlignCenter},
            {1056, K::Radio, "704x288", 17, 37, 43, 10, kPlain, 1056},
            {1003, K::Radio, "352x288", 17, 47, 43, 10, kPlain, 1056},
            {1004, K::Radio, "176x144", 17, 57, 43, 10, kPlain, 1056},
            {1059, K::Radio, "704x240", 76, 37, 43, 10, kPlain, 1056},
            {1060, K::Radio, "352x240", 76, 47, 43, 10, kPlain, 1056},
            {1061, K::Radio, "176x120", 76, 57, 43, 10, kPlain, 1056},
            {kNoId, K::GroupBox, "", 7, 133, 379, 24},
            {1033, K::CheckBox, "Motion detector", 13, 141, 85, 10, kTabStop},
            {1065, K::Slider, "", 173, 141, 67, 12, kTabStop, 0, "Motion sensitivity"},
            {1068, K::Static, "0", 239, 142, 17, 8, kAlignCenter, 0, "Sensitivity, percent"},
            {1077, K::Static, "Sensitivity", 108, 142, 64, 8, kAlignRight},
            {1078, K::Static, "Write time, sec", 264, 142, 75, 8, kAlignRight},
            {1069, K::Edit, "", 345, 139, 38, 14, kTabStop | kDigitsOnly | kAlignRight, 0,
             "Write time, seconds"},
            {1070, K::Slider, "", 223, 118, 95, 12, kTabStop | kDisabled, 0, "VAS switch-off time"},
            {1076, K::Static, "Время отключения:", 140, 119, 84, 8},
            {1071, K::Static, "0", 322, 73, 18, 8, kPlain, 0, "VAS trigger level value"},
            {1072, K::Static, "0", 322, 89, 18, 8, kPlain, 0, "VAS activation time value"},
            {1073, K::Static, "0", 322, 105, 18, 8, kPlain, 0, "VAS switch-off level value"},
            {1074, K::Static, "0", 322, 121, 18, 8, kPlain, 0, "VAS switch-off time value"},
        }};
    return layout;
}

const DialogSpec& AboutDialogTemplate() {
    static const DialogSpec layout{
        100,
        "About OstraManager",
        259,
        79,
        {
            {kNoId, K::Icon, "", 0, 0, 20, 20, kPlain, 0, "OstraManager"},
            {1041, K::Static,
             "\nOstraManager Version " OSTRA_VERSION
             "\n\nConfiguration manager for the recorder's card.",
             25, 7, 227, 65, kWrap},
            {1, K::DefaultPushButton, "OK", 202, 58, 50, 14, kTabStop},
        }};
    return layout;
}

}  // namespace ostra::ui
