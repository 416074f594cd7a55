/*
 * Checks how a config.ini changes the texts and device settings of the program. ApplyTextOverrides
 * reads the file and sends window texts to a text target, here one that records each call in
 * order, while the About menu text, messages and device numbers go into InterfaceSettings.
 * ReadAboutText reads the [About] section separately. The tests therefore look in two places,
 * target.set and settings, and expect the built-in values wherever the file says nothing valid.
 */
#include <gtest/gtest.h>

#include "config/TextOverrides.h"
#include "dialogs/MainDialogIds.h"
#include "dialogs/ProfilePageIds.h"
#include "support/RecordingTextTarget.h"
#include "support/TempDir.h"

namespace ostra {
namespace {

using test::RecordingTextTarget;
using test::TempDir;
using Texts = std::vector<std::string>;

class TextOverridesTest : public ::testing::Test {
  protected:
    // Only the recorded calls are cleared before each run; settings goes in as the previous run
    // left it. The result tells whether the file could be read, not whether a key matched.
    bool Apply(const std::string& text, bool all) {
        test::WriteText(dir.File("config.ini"), text);
        target.set.clear();
        return ApplyTextOverrides(dir.File("config.ini"), all, target, settings);
    }
    TempDir dir;
    RecordingTextTarget target;
    InterfaceSettings settings;
};

// The fields are first moved away from their defaults, so the test fails if a missing file merely
// leaves settings alone. No text is sent to the target in that case.
TEST_F(TextOverridesTest, MissingFileRestoresBuiltIns) {
    settings.Messages.Warning2 = "changed";
    settings.AboutMenuText = "";
    settings.Device = DeviceSettings{1, 2, 0, 0};
    EXPECT_FALSE(ApplyTextOverrides(dir.File("none.ini"), true, target, settings));
    EXPECT_EQ(settings, InterfaceSettings{});
    EXPECT_EQ(settings.Messages.Warning1, "Device must be formatted !!! \n Continue? ");
    EXPECT_EQ(settings.AboutMenuText, "About Ostra Manager");
    EXPECT_EQ(settings.Device, (DeviceSettings{0, 0, 3, 3}));
    EXPECT_TRUE(target.set.empty());
}

// With all false only [Total] counts, though other sections stand before and after it. With all
// true the calls come in file order, so Prof3 is first; it counts from one and lands on tab and
// name 2, which count from zero. Section names match by case, so [total] sets nothing, and AppName
// has no effect inside [Messages].
TEST_F(TextOverridesTest, FirstPassAppliesTotalOnlySecondPassEverything) {
    const std::string ini =
        "[Profiles]\r\nProf3=Night\r\n"
        "[Total]\r\nButtonInit=Write card\r\nMenuItemAbout=About it\r\nAppName=Demo\r\n"
        "[GrSize]\r\nName=Picture\r\n"
        "[Vas]\r\nSlider1=Level:\r\n"
        "[Messages]\r\nWarning4=Done\r\nAppName=Not here\r\n"
        "[InitFile]\r\nModeType=12\r\nIllumCfg=2\r\n"
        "[Unknown]\r\nName=x\r\n"
        "[total]\r\nAppName=lower\r\n";
    EXPECT_TRUE(Apply(ini, false));
    EXPECT_EQ(target.set,
              (Texts{test::SetMain(main_dialog::kInitCard, "Write card"), "caption=Demo"}));
    EXPECT_EQ(settings.AboutMenuText, "About it");
    EXPECT_EQ(settings.Messages.Warning4, "Initialization successfully complete");
    EXPECT_EQ(settings.Device, DeviceSettings{});

    EXPECT_TRUE(Apply(ini, true));
    EXPECT_EQ(target.set, (Texts{"tab 2=Night", "name 2=Night",
                                 test::SetMain(main_dialog::kInitCard, "Write card"),
                                 "caption=Demo", test::SetPage(profile_page::kSizeBox, "Picture"),
                                 test::SetPage(profile_page::kVasOnLevelLabel, "Level:")}));
    EXPECT_EQ(settings.Messages.Warning4, "Done");
    EXPECT_EQ(settings.Device, (DeviceSettings{12, 0, 2, 3}));
}

// Spaces inside a key are dropped, so "Button Save" and "ButtonSave" are one key. Both values
// reach the target, the later one last. An empty value is still a value: it blanks the About menu
// text instead of keeping the built-in one.
TEST_F(TextOverridesTest, RepeatedKeysAndSectionsApplyInFileOrder) {
    EXPECT_TRUE(
        Apply("[Total]\r\nButton Save = One\r\nButtonSave=Two  \r\nMenuItemAbout=\r\n"
              "[Total]\r\nCHKFirmware=\tFw\r\n",
              true));
    EXPECT_EQ(target.set, (Texts{test::SetMain(main_dialog::kSaveProfiles, "One"),
                                 test::SetMain(main_dialog::kSaveProfiles, "Two  "),
                                 test::SetMain(main_dialog::kIncludeFirmware, "Fw")}));
    EXPECT_EQ(settings.AboutMenuText, "");
}

// Both parsers reduce the number modulo 2^32, so 4294967297 reads as 1. The small one then turns
// anything above 3 into 3, and text with a non-digit too, where the wrapping one gives 0. Empty
// text is 0 in both.
TEST_F(TextOverridesTest, DeviceSettingNumbers) {
    struct Case {
        std::string value;
        std::uint32_t small;
        std::uint32_t wrapping;
    };
    const Case cases[] = {
        {"2", 2, 2},   {"7", 3, 7},          {"x", 3, 0},          {"2x", 3, 0},
        {"", 0, 0},    {"2 ", 3, 0},         {"12", 3, 12},        {"5x", 3, 0},
        {"abc", 3, 0}, {"4294967296", 0, 0}, {"4294967297", 1, 1}, {"4294967299", 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseSmallSetting(c.value), c.small) << "'" << c.value << "'";
        EXPECT_EQ(ParseWrappingSetting(c.value), c.wrapping) << "'" << c.value << "'";
    }
    // Leading spaces go before the value is read; trailing ones stay and count as non-digits.
    EXPECT_TRUE(Apply("[InitFile]\r\nIllumCfg=   2\r\nSleepCfg=2 \r\nVccControl=5x\r\n", true));
    // IllumCfg loses its leading spaces and gives 2, "2 " gives 3 by the small rule, and 5x gives
    // 0 by the wrapping rule.
    EXPECT_EQ(settings.Device, (DeviceSettings{0, 0, 2, 3}));
}

// Keys match exactly, as the recorder's tools read them: a key in another case sets nothing,
// neither a text nor a device setting that would go into every profile on the card.
TEST_F(TextOverridesTest, KeysInAnotherCaseChangeNothing) {
    const char* const inis[] = {
        "[InitFile]\r\nmodetype=5\r\n",    "[InitFile]\r\nMODETYPE=5\r\n",
        "[InitFile]\r\nillumCfg=1\r\n",    "[InitFile]\r\nsleepcfg=1\r\n",
        "[Total]\r\nbuttoninit=Write\r\n", "[Total]\r\nAPPNAME=Demo\r\n",
        "[Messages]\r\nwarning4=Done\r\n", "[Profiles]\r\nprof3=Night\r\n",
        "[Total]\r\nmenuItemAbout=x\r\n",
    };
    for (const char* ini : inis) {
        EXPECT_TRUE(Apply(ini, true));
        EXPECT_TRUE(target.set.empty()) << ini;
        // Comparing the whole struct catches a change in any field, not just the one the row tries
        // to set.
        EXPECT_EQ(settings, InterfaceSettings{}) << ini;
    }
}

// A line of 100 characters stops the reader for good, so the second [Total] is never reached, yet
// the call still reports success.
TEST_F(TextOverridesTest, LongLineEndsReading) {
    EXPECT_TRUE(Apply(
        "[Total]\r\nAppName=A\r\n" + std::string(100, 'x') + "\r\n[Total]\r\nAppName=B\r\n", true));
    EXPECT_EQ(target.set, Texts{"caption=A"});
}

// Nothing in [About] is applied here, so the reader scans on for the next header and takes the
// brackets inside the value for one. AppName then counts as a key of [Total].
TEST_F(TextOverridesTest, BracketedValueInSkippedSectionOpensASection) {
    EXPECT_TRUE(Apply("[About]\r\na=see [Total]\r\nAppName=Sneaky\r\n", true));
    EXPECT_EQ(target.set, Texts{"caption=Sneaky"});
}

TEST_F(TextOverridesTest, AboutRule) {
    struct Case {
        std::string ini;
        // nullopt means there is no [About] section at all; an empty string means there is one
        // without a usable key.
        std::optional<std::string> text;
    };
    // Each a= line adds its value and a line feed, so an empty one gives a blank line. Leading
    // spaces are kept but tabs are dropped, and a second [About] is ignored.
    const Case cases[] = {
        {"[About]\r\na=One\r\na=\r\na=Two\r\n", "One\n\nTwo\n"},
        {"[About]\r\nb=x\r\n", ""},
        {"[About]\r\nA=Upper\r\n", ""},
        {"[About]\r\na=  spaced\r\n[About]\r\na=second\r\n", "  spaced\n"},
        {"[Total]\r\nAppName=x\r\n", std::nullopt},
        {"a=top\r\n[Other]\r\n[About]\r\n\ta\t=\tTab\r\n", "Tab\n"},
    };
    for (const Case& c : cases) {
        test::WriteText(dir.File("config.ini"), c.ini);
        EXPECT_EQ(ReadAboutText(dir.File("config.ini")), c.text) << c.ini;
    }
    EXPECT_EQ(ReadAboutText(dir.File("none.ini")), std::nullopt);
}

}  // namespace
}  // namespace ostra
