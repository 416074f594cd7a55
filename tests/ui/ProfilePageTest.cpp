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
    EXPECT_EQ(Slider(1022)->value(), 0);
    EXPECT_EQ(Slider(1024)->value(), 0);
    EXPECT_EQ(PageText(1071), "0");
    EXPECT_EQ(PageText(1073), "0");
    EXPECT_EQ(Slider(1065)->value(), 2);
    EXPECT_EQ(PageText(1068), "0%");
    EXPECT_TRUE(Page().Checked(1010));  // Quality
    EXPECT_EQ(PageText(1001), "Profile0");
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
        EXPECT_EQ(Slider(1022)->value(), position);
        EXPECT_EQ(PageText(1071), QString::number(position));
        Slider(1022)->setValue(position);
        EXPECT_EQ(Stored()[word::VasOnLevel], levelWord);
    }
}

TEST_F(ProfilePageTest, SensitivityLabels) {
    ProfileRecord r = test::PageRecord(0);
    r[word::Sensitivity] = 64;
    PageView().RecordToPage(r);
    EXPECT_EQ(PageText(1068), "50%");
    Slider(1065)->setValue(128);
    EXPECT_EQ(PageText(1068), "100%");
    Slider(1065)->setValue(2);
    EXPECT_EQ(PageText(1068), "1%");
    // Out of range: the slider clamps, the label shows the computed value.
    r[word::VasOnTime] = 5000;
    PageView().RecordToPage(r);
    EXPECT_EQ(Slider(1023)->value(), 1000);
    EXPECT_EQ(PageText(1072), "5000");
    EXPECT_EQ(Stored()[word::VasOnTime], 1000);
}

TEST_F(ProfilePageTest, ChoicesOutsideTheirGroups) {
    ProfileRecord r = test::PageRecord(1);
    r[word::Compression] = 7;
    r[word::RecordType] = 5;
    PageView().RecordToPage(r);
    for (int id : {1010, 1011, 1012, 1031, 1032}) {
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
    EXPECT_TRUE(Page().Checked(1012));
}

TEST_F(ProfilePageTest, VasAndMotionExcludeEachOther) {
    ProfileRecord r = test::PageRecord(0);
    r[word::Vas] = 0;
    r[word::Motion] = 1;
    PageView().RecordToPage(r);
    EXPECT_TRUE(Page().Control(1065)->isEnabled());
    EXPECT_FALSE(Page().Control(1022)->isEnabled());

    Click(Page(), 1014);  // Vas on
    EXPECT_TRUE(Page().Checked(1014));
    EXPECT_FALSE(Page().Checked(1033));
    EXPECT_FALSE(Page().Control(1065)->isEnabled());
    EXPECT_FALSE(Page().Control(1069)->isEnabled());
    for (int id : {1022, 1023, 1024, 1070}) {
        EXPECT_TRUE(Page().Control(id)->isEnabled()) << id;
    }
    Click(Page(), 1033);  // motion on
    EXPECT_FALSE(Page().Checked(1014));
    EXPECT_TRUE(Page().Control(1065)->isEnabled());
    EXPECT_TRUE(Page().Control(1069)->isEnabled());
    for (int id : {1022, 1023, 1024, 1070}) {
        EXPECT_FALSE(Page().Control(id)->isEnabled()) << id;
    }
    Click(Page(), 1033);  // motion off: only its own controls go
    EXPECT_FALSE(Page().Control(1065)->isEnabled());
    EXPECT_FALSE(Page().Control(1069)->isEnabled());

    // Both set, as a file may hold them: both boxes checked, both sets enabled.
    r[word::Vas] = 1;
    r[word::Motion] = 1;
    PageView().RecordToPage(r);
    EXPECT_TRUE(Page().Checked(1014));
    EXPECT_TRUE(Page().Checked(1033));
    EXPECT_TRUE(Page().Control(1022)->isEnabled());
    EXPECT_TRUE(Page().Control(1065)->isEnabled());
}

TEST_F(ProfilePageTest, ManualNamesAndWriteTime) {
    ProfileRecord r = test::PageRecord(2);
    r[word::ProfileNumber] = 8;
    r[word::WriteTime] = -12;
    PageView().RecordToPage(r);
    EXPECT_TRUE(Page().Checked(1013));
    EXPECT_FALSE(Page().Control(1013)->isEnabled());
    EXPECT_EQ(PageText(1001), "Profile8");
    EXPECT_EQ(Page().Get<QLineEdit>(1069)->text(), "-12");
    EXPECT_EQ(Stored()[word::WriteTime], -12);
    const std::pair<const char*, int> texts[] = {
        {"abc", 0}, {"  42", 42}, {"17x", 17}, {"", 0}, {"99999999999", 0}};
    for (const auto& [text, value] : texts) {
        Page().Get<QLineEdit>(1069)->setText(QString::fromUtf8(text));
        EXPECT_EQ(Stored()[word::WriteTime], value) << text;
    }
}

}  // namespace
}  // namespace ostra
