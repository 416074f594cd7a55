/*
 * Checks which texts FAT and exFAT accept as a volume label and in what form they are stored. Each
 * test walks a table: a label goes to FatVolumeLabel or ExfatVolumeLabel, and either the stored
 * form comes back or FormatRefused is thrown. FAT folds letters to upper case and pads with
 * spaces, while exFAT keeps the text as given and counts UTF-16 units. The refusals are also
 * checked word for word, since the user reads them.
 */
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

// A stored label is filled up to eleven characters, so "rec" comes back as REC and eight spaces.
// An empty label, or one of spaces alone, gives an empty string and not eleven spaces. Trailing
// spaces merge into the padding, but a space before text is refused.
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

struct LabelRefusalCase {
    const char* given;
    bool exfat;
    const char* said;
};

// The message quotes the label as typed, before any folding: "rec.01" stays in lower case.
TEST(VolumeLabelTest, RefusalNamesTheLabelAndTheRule) {
    const LabelRefusalCase cases[] = {
        {"rec.01", false,
         "The label \"rec.01\" cannot be used on FAT: a FAT label holds only the letters A to Z, "
         "digits, spaces and !#$%&'()-@^_`{}~."},
        {"recorder 012", false,
         "The label \"recorder 012\" is too long for FAT: a FAT label holds 11 characters at "
         "most."},
        {" CARD", false,
         "The label \" CARD\" cannot be used on FAT: a FAT label may not begin with a space."},
        // A label that looks like the places of a pattern is said as it is.
        {"%1 %2 LABEL X", false,
         "The label \"%1 %2 LABEL X\" is too long for FAT: a FAT label holds 11 characters at "
         "most."},
        {"\xC0\xAF", true, "The label \"\xC0\xAF\" is not UTF-8 text."},
        {"a:b", true,
         "The label \"a:b\" cannot be used on exFAT: an exFAT label may not hold control "
         "characters or any of \" * / : < > ? \\ |."},
        {"Recorder 012", true,
         "The label \"Recorder 012\" is too long for exFAT: an exFAT label holds 11 characters "
         "at most (a character beyond U+FFFF counts as two)."},
    };
    for (const LabelRefusalCase& c : cases) {
        SCOPED_TRACE(c.given);
        try {
            if (c.exfat) {
                ExfatVolumeLabel(c.given);
            } else {
                FatVolumeLabel(c.given);
            }
            // FAIL would return here and leave the later rows untested; this records the failure
            // and goes on.
            ADD_FAILURE() << "accepted";
        } catch (const FormatRefused& refused) {
            EXPECT_STREQ(refused.what(), c.said);
            // The window says it in the user's language; the label is a piece, not in the pattern.
            EXPECT_TRUE(refused.Said().IsTranslated());
            // If the label were pasted into the pattern, a %1 inside it would be filled as a
            // place.
            EXPECT_EQ(refused.Said().Pattern().find(c.given), std::string::npos);
        }
    }
}

struct ExfatLabelCase {
    const char* given;
    std::u16string held;
    // A flag of its own, because an empty held is also the right answer for the empty label.
    bool refused;
};

// The limit is on UTF-16 units, not characters: U+1F3A5 takes two, so with the nine of " Camera 1"
// it makes exactly eleven, and " Camera 01" makes twelve.
TEST(VolumeLabelTest, ExfatHoldsElevenUtf16UnitsAsGiven) {
    const ExfatLabelCase cases[] = {
        {"", u"", false},
        {"Recorder.01", u"Recorder.01", false},
        {"Запись 7", u"Запись 7", false},
        {"\xF0\x9F\x8E\xA5 Camera 1", u"\U0001F3A5 Camera 1", false},
        {"\xF0\x9F\x8E\xA5 Camera 01", u"", true},  // eleven characters, twelve units
        {"Recorder 012", u"", true},
        // Every character no exFAT name may hold.
        {"a:b", u"", true},
        {"a\\b", u"", true},
        {"a/b", u"", true},
        {"what?", u"", true},
        {"say \"hi\"", u"", true},
        {"a*b", u"", true},
        {"a<b", u"", true},
        {"a>b", u"", true},
        {"a|b", u"", true},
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
