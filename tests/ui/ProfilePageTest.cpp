#include <QAccessible>
#include <QAccessibleActionInterface>
#include <functional>
#include <string>
#include <vector>

#include "profile/PageScales.h"
#include "ui/UiFixture.h"

namespace ostra {
namespace {

using test::UiTest;

class ProfilePageTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Open();
    }
    ui::ProfilePage& PageView() { return dialog->Page(); }
    ProfileRecord Stored() {
        ProfileRecord r = MakeBuiltInProfile(0);
        PageView().PageToRecord(r);
        return r;
    }
};

TEST_F(ProfilePageTest, BuiltInProfileShowsAndStores) {
    PageView().RecordToPage(MakeBuiltInProfile(0));
    EXPECT_EQ(Slider(profile_page::kVasOnLevel)->value(), 0);
    EXPECT_EQ(Slider(profile_page::kVasOffLevel)->value(), 0);
    EXPECT_EQ(PageText(profile_page::kVasOnLevelValue), "0");
    EXPECT_EQ(PageText(profile_page::kVasOffLevelValue), "0");
    // Its sensitivity word, 1, is below the slider's range: shown as the 2 it is stored as.
    EXPECT_EQ(Slider(profile_page::kSensitivity)->value(), 2);
    EXPECT_EQ(PageText(profile_page::kSensitivityValue), "1%");
    EXPECT_TRUE(Page().Checked(profile_page::kQuality));  // Quality
    EXPECT_EQ(PageText(profile_page::kProfileName), "Profile0");
    const ProfileRecord r = Stored();
    EXPECT_EQ(r[word::VasOnLevel], 1);
    EXPECT_EQ(r[word::VasOffLevel], 1);
    EXPECT_EQ(r[word::Sensitivity], 2);
    EXPECT_EQ(r[word::Compression], 1);
    EXPECT_EQ(r[word::CompressionGroup], 1);
    EXPECT_EQ(r[word::WriteTime], 10);
    // Words the page does not own stay as they were.
    EXPECT_EQ(r[word::FixedA], 0);
    EXPECT_EQ(r[word::ModeType], 62);
}

TEST_F(ProfilePageTest, PageRecordsRoundTrip) {
    for (int slot = 0; slot < 8; ++slot) {
        const ProfileRecord original = test::PageRecord(slot);
        PageView().RecordToPage(original);
        ProfileRecord back = original;
        back.words.fill(0);
        back[word::ProfileNumber] = slot;
        back[word::FixedA] = 16;
        back[word::FixedB] = 2;
        back[word::ModeType] = 62;
        back[word::IllumCfg] = 3;
        back[word::SleepCfg] = 3;
        back[word::EndMark] = kEndMarkValue;
        PageView().PageToRecord(back);
        EXPECT_EQ(back, original) << slot;
    }
}

TEST_F(ProfilePageTest, LevelScale) {
    const std::pair<int, int> levels[] = {{1, 0}, {65, 50}, {129, 100}};
    for (const auto& [levelWord, position] : levels) {
        ProfileRecord r = test::PageRecord(0);
        r[word::VasOnLevel] = levelWord;
        PageView().RecordToPage(r);
        EXPECT_EQ(Slider(profile_page::kVasOnLevel)->value(), position);
        EXPECT_EQ(PageText(profile_page::kVasOnLevelValue), QString::number(position));
        Slider(profile_page::kVasOnLevel)->setValue(position);
        EXPECT_EQ(Stored()[word::VasOnLevel], levelWord);
    }
}

TEST_F(ProfilePageTest, SensitivityLabels) {
    ProfileRecord r = test::PageRecord(0);
    r[word::Sensitivity] = 64;
    PageView().RecordToPage(r);
    EXPECT_EQ(PageText(profile_page::kSensitivityValue), "50%");
    Slider(profile_page::kSensitivity)->setValue(128);
    EXPECT_EQ(PageText(profile_page::kSensitivityValue), "100%");
    Slider(profile_page::kSensitivity)->setValue(2);
    EXPECT_EQ(PageText(profile_page::kSensitivityValue), "1%");
    // Out of range: the slider clamps, and the label shows where it stands.
    r[word::VasOnTime] = 5000;
    PageView().RecordToPage(r);
    EXPECT_EQ(Slider(profile_page::kVasOnTime)->value(), 1000);
    EXPECT_EQ(PageText(profile_page::kVasOnTimeValue), "1000");
    EXPECT_EQ(Stored()[word::VasOnTime], 1000);
}

// Every value shown beside a slider is the one the write stores, also for a word outside the
// slider's range (a file or the built-in set may hold one): the slider clamps it, and so must
// what the page shows.
TEST_F(ProfilePageTest, ShownValuesAreTheStoredOnes) {
    using namespace profile_page;
    const auto level = [](std::int32_t stored) { return QString::number(LevelPercent(stored)); };
    const auto percent = [&](std::int32_t stored) { return level(stored) + QStringLiteral("%"); };
    const auto plain = [](std::int32_t stored) { return QString::number(stored); };
    const struct {
        word::Index word;
        int value;
        std::function<QString(std::int32_t)> shownAs;
        std::vector<std::int32_t> records;
    } sliders[] = {
        {word::Sensitivity, kSensitivityValue, percent, {1, 0, -5, 2, 64, 128, 129, 1000}},
        {word::VasOnLevel, kVasOnLevelValue, level, {0, 1, -1, 65, 129, 130, 200}},
        {word::VasOffLevel, kVasOffLevelValue, level, {0, 1, -1, 65, 129, 130, 200}},
        {word::VasOnTime, kVasOnTimeValue, plain, {0, 5, 9, -3, 10, 500, 1000, 1001, 5000}},
        {word::VasOffTime, kVasOffTimeValue, plain, {0, 5, 9, -3, 10, 500, 1000, 1001, 5000}},
    };
    for (const auto& slider : sliders) {
        for (const std::int32_t inRecord : slider.records) {
            SCOPED_TRACE(std::to_string(slider.value) + " from " + std::to_string(inRecord));
            ProfileRecord r = test::PageRecord(0);
            r[slider.word] = inRecord;
            PageView().RecordToPage(r);
            EXPECT_EQ(PageText(slider.value).toStdString(),
                      slider.shownAs(Stored()[slider.word]).toStdString());
        }
    }
}

TEST_F(ProfilePageTest, ChoicesOutsideTheirGroups) {
    ProfileRecord r = test::PageRecord(1);
    r[word::Compression] = 7;
    r[word::RecordType] = 5;
    PageView().RecordToPage(r);
    for (int id : {profile_page::kQuality, profile_page::kHigh, profile_page::kLow,
                   profile_page::kCircular, profile_page::kLinear}) {
        EXPECT_FALSE(Page().Checked(id)) << id;
    }
    const ProfileRecord stored = Stored();
    EXPECT_EQ(stored[word::Compression], 0);
    EXPECT_EQ(stored[word::CompressionGroup], 1);
    EXPECT_EQ(stored[word::RecordType], -1);
    // Compression 3 in group 1 is the third choice, Low.
    r[word::Compression] = 3;
    r[word::CompressionGroup] = 1;
    PageView().RecordToPage(r);
    EXPECT_TRUE(Page().Checked(profile_page::kLow));
}

TEST_F(ProfilePageTest, VasAndMotionExcludeEachOther) {
    ProfileRecord r = test::PageRecord(0);
    r[word::Vas] = 0;
    r[word::Motion] = 1;
    PageView().RecordToPage(r);
    EXPECT_TRUE(Page().Control(profile_page::kSensitivity)->isEnabled());
    EXPECT_FALSE(Page().Control(profile_page::kVasOnLevel)->isEnabled());

    Click(Page(), profile_page::kVas);  // Vas on
    EXPECT_TRUE(Page().Checked(profile_page::kVas));
    EXPECT_FALSE(Page().Checked(profile_page::kMotion));
    EXPECT_FALSE(Page().Control(profile_page::kSensitivity)->isEnabled());
    EXPECT_FALSE(Page().Control(profile_page::kWriteTime)->isEnabled());
    for (int id : {profile_page::kVasOnLevel, profile_page::kVasOnTime, profile_page::kVasOffLevel,
                   profile_page::kVasOffTime}) {
        EXPECT_TRUE(Page().Control(id)->isEnabled()) << id;
    }
    Click(Page(), profile_page::kMotion);  // motion on
    EXPECT_FALSE(Page().Checked(profile_page::kVas));
    EXPECT_TRUE(Page().Control(profile_page::kSensitivity)->isEnabled());
    EXPECT_TRUE(Page().Control(profile_page::kWriteTime)->isEnabled());
    for (int id : {profile_page::kVasOnLevel, profile_page::kVasOnTime, profile_page::kVasOffLevel,
                   profile_page::kVasOffTime}) {
        EXPECT_FALSE(Page().Control(id)->isEnabled()) << id;
    }
    Click(Page(), profile_page::kMotion);  // motion off: only its own controls go
    EXPECT_FALSE(Page().Control(profile_page::kSensitivity)->isEnabled());
    EXPECT_FALSE(Page().Control(profile_page::kWriteTime)->isEnabled());

    // Both set, as a file may hold them: both boxes checked, both sets enabled.
    r[word::Vas] = 1;
    r[word::Motion] = 1;
    PageView().RecordToPage(r);
    EXPECT_TRUE(Page().Checked(profile_page::kVas));
    EXPECT_TRUE(Page().Checked(profile_page::kMotion));
    EXPECT_TRUE(Page().Control(profile_page::kVasOnLevel)->isEnabled());
    EXPECT_TRUE(Page().Control(profile_page::kSensitivity)->isEnabled());
}

// What a user (or a screen reader) can tell of the VAS and motion rule.
struct RuleState {
    bool vas, motion, vasSliders, sensitivity, writeTime;
    std::int32_t storedVas, storedMotion;
    bool operator==(const RuleState&) const = default;
};

// The same page whether a box changes by a click or by an assistive tool's toggle action.
TEST_F(ProfilePageTest, ToggleActionGivesTheSamePageAsAClick) {
    auto state = [this] {
        const ProfileRecord stored = Stored();
        return RuleState{Page().Checked(profile_page::kVas),
                         Page().Checked(profile_page::kMotion),
                         Page().Control(profile_page::kVasOnTime)->isEnabled(),
                         Page().Control(profile_page::kSensitivity)->isEnabled(),
                         Page().Control(profile_page::kWriteTime)->isEnabled(),
                         stored[word::Vas],
                         stored[word::Motion]};
    };
    auto toggle = [this](int id) {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Page().Control(id));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->actionInterface(), nullptr);
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    for (int first : {profile_page::kVas, profile_page::kMotion}) {
        for (int second : {profile_page::kVas, profile_page::kMotion}) {
            SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
            ProfileRecord r = test::PageRecord(1);
            r[word::Vas] = 0;
            r[word::Motion] = 0;
            PageView().RecordToPage(r);
            Click(Page(), first);
            Click(Page(), second);
            const RuleState clicked = state();
            PageView().RecordToPage(r);
            toggle(first);
            toggle(second);
            EXPECT_EQ(state(), clicked);
        }
    }
}

TEST_F(ProfilePageTest, ManualNamesAndWriteTime) {
    ProfileRecord r = test::PageRecord(2);
    r[word::ProfileNumber] = 8;
    r[word::WriteTime] = -12;
    PageView().RecordToPage(r);
    EXPECT_TRUE(Page().Checked(profile_page::kManual));
    EXPECT_FALSE(Page().Control(profile_page::kManual)->isEnabled());
    EXPECT_EQ(PageText(profile_page::kProfileName), "Profile8");
    EXPECT_EQ(Page().Get<QLineEdit>(profile_page::kWriteTime)->text(), "-12");
    EXPECT_EQ(Stored()[word::WriteTime], -12);
    const std::pair<const char*, int> texts[] = {
        {"abc", 0}, {"  42", 42}, {"17x", 17}, {"", 0}, {"99999999999", 0}};
    for (const auto& [text, value] : texts) {
        Page().Get<QLineEdit>(profile_page::kWriteTime)->setText(QString::fromUtf8(text));
        EXPECT_EQ(Stored()[word::WriteTime], value) << text;
    }
}

}  // namespace
}  // namespace ostra
