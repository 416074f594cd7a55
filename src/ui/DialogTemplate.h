#pragma once

#include <vector>

namespace ostra::ui {

enum class ControlKind {
    Static,
    GroupBox,
    PushButton,
    DefaultPushButton,
    CheckBox,
    Radio,
    Edit,
    DropDown,
    Progress,
    Slider,
    TimePicker,
    DatePicker,
    Tabs,
    Icon,
};

// Styles of a control, as flags.
enum Style : unsigned {
    kPlain = 0,
    kDisabled = 1U << 0,
    kHidden = 1U << 1,
    kDigitsOnly = 1U << 2,
    kAlignRight = 1U << 3,
    kAlignCenter = 1U << 4,
    kTabStop = 1U << 5,
    kSorted = 1U << 6,
    kWrap = 1U << 7,  // several lines of text
    // A value shown beside another control: a screen reader hears its accessible name
    // followed by the value ("VAS trigger level: 65"), whatever sets the text.
    kValue = 1U << 8,
    // A push button that flips a setting shown in its text: a screen reader hears it as a
    // two-state control named by its accessible name, checked or not.
    kToggle = 1U << 9,
};

// No control id: the control cannot be addressed.
constexpr int kNoId = -1;

// One control of a dialog template: its id, kind, text, and place and size in dialog units.
struct ControlSpec {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, width, height;
    unsigned style = kPlain;
    // Radio buttons: the id of the first button of the group; 0 for other controls.
    int group = 0;
    // What a screen reader says for a control without text of its own, in English: it is
    // translated in kHeardNameContext when the control is made.
    const char* accessibleName = nullptr;
};

inline constexpr const char* kHeardNameContext = "ostra::ui::TemplateWidgets";

struct DialogSpec {
    int id;
    const char* caption;
    int width, height;  // dialog units
    std::vector<ControlSpec> controls;
};

// Template 102: the main window.
const DialogSpec& MainDialogTemplate();
// Template 129: the profile page.
const DialogSpec& ProfilePageTemplate();
// Template 100: the About box.
const DialogSpec& AboutDialogTemplate();

}  // namespace ostra::ui
