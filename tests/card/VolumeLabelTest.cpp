#include <gtest/gtest.h>

#include <string>

#include "card/FormatPlan.h"
#include "card/VolumeLabel.h"

namespace ostra::test {

namespace {

struct FatLabelCase {
    const char* given;
    const char* held;  // nullptr: refused
};

TEST(VolumeLabelTest, FatHoldsElevenFoldedCharactersOfItsShortNames) {
    const FatLabelCase cases[] = {
        {"", ""},
        {"   ", ""},
        {"rec", "REC        "},
        {"Recorder 01", "RECORDER 01"},
        {"CARD-7 ", "CARD-7     "},
        {"A!#$%&'()-@", "A!#$%&'()-@"},
        {"^_`{}~", "^_`{}~     "},
        {"RECORDER 012", nullptr},
        {" CARD", nullptr},
        {"REC.01", nullptr},
        {"A+B", nullptr},
        {"A*B", nullptr},
        {"a/b", nullptr},
        {"TAB\tX", nullptr},
        {"ЗАПИСЬ", nullptr},
        {"CAFÉ", nullptr},
    };
    for (const FatLabelCase& c : cases) {
        SCOPED_TRACE(c.given);
        if (c.held == nullptr) {
            EXPECT_THROW(FatVolumeLabel(c.given), FormatRefused);
        } else {
            EXPECT_EQ(FatVolumeLabel(c.given), c.held);
        }
    }
}

TEST(VolumeLabelTest, FatRefusalNamesTheLabelAndTheRule) {
    try {
        FatVolumeLabel("rec.01");
        FAIL() << "accepted";
    } catch (const FormatRefused& refused) {
        EXPECT_STREQ(refused.what(),
                     "The label \"rec.01\" cannot be used on FAT: a FAT label holds only the "
                     "letters A to Z, digits, spaces and !#$%&'()-@^_`{}~.");
    }
    try {
        FatVolumeLabel("recorder 012");
        FAIL() << "accepted";
    } catch (const FormatRefused& refused) {
        EXPECT_STREQ(refused.what(),
                     "The label \"recorder 012\" is too long for FAT: a FAT label holds 11 "
                     "characters at most.");
    }
}

struct ExfatLabelCase {
    const char* given;
    std::u16string held;
    bool refused;
};

TEST(VolumeLabelTest, ExfatHoldsElevenUtf16UnitsAsGiven) {
    const ExfatLabelCase cases[] = {
        {"", u"", false},
        {"Recorder.01", u"Recorder.01", false},
        {"Запись 7", u"Запись 7", false},
        {"\xF0\x9F\x8E\xA5 Camera 1", u"\U0001F3A5 Camera 1", false},
        {"\xF0\x9F\x8E\xA5 Camera 01", u"", true},  // eleven characters, twelve units
        {"Recorder 012", u"", true},
        {"a:b", u"", true},
        {"a\\b", u"", true},
        {"what?", u"", true},
        {"new\nline", u"", true},
        {"\xC0\xAF", u"", true},          // an overlong '/'
        {"\xED\xA0\x80", u"", true},      // a lone surrogate
        {"\xD0", u"", true},              // cut short
        {"\xF4\x90\x80\x80", u"", true},  // past U+10FFFF
    };
    for (const ExfatLabelCase& c : cases) {
        SCOPED_TRACE(c.given);
        if (c.refused) {
            EXPECT_THROW(ExfatVolumeLabel(c.given), FormatRefused);
        } else {
            EXPECT_EQ(ExfatVolumeLabel(c.given), c.held);
        }
    }
}

}  // namespace

}  // namespace ostra::test
