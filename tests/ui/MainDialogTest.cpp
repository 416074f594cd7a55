#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTimeEdit>
#include <filesystem>

#include "image/ProfileImageLoader.h"
#include "ui/AboutDialog.h"
#include "ui/UiFixture.h"

namespace ostra {
namespace {

using test::ReadBytes;
using test::UiTest;
using test::WriteBytes;
using test::WriteText;

TEST_F(UiTest, StartsWithTemplateTextsWithoutConfig) {
    ui::MainDialog& d = Open();
    EXPECT_EQ(d.windowTitle(), "OstraManager v1.3.2");
    EXPECT_EQ(Main().Text(1027), "InitCard");
    EXPECT_EQ(d.Tabs().count(), 8);
    EXPECT_EQ(d.Tabs().tabText(0), "Profile1");
    EXPECT_EQ(d.Tabs().tabText(7), "Profile8");
    EXPECT_EQ(PageText(1001), "Profile0");
    EXPECT_EQ(PageText(1036), "Порог срабатывания:");
    EXPECT_TRUE(d.HasAboutEntry());
    EXPECT_EQ(d.Settings, InterfaceSettings{});
    // No def.bin: built-in profiles, silently.
    EXPECT_EQ(d.Table[5], MakeBuiltInProfile(5));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Main().Get<QComboBox>(1039)->currentText(), "Empty");
    EXPECT_EQ(Main().Get<QLineEdit>(1051)->text(), "0");
    EXPECT_FALSE(Main().Checked(1049));
    EXPECT_FALSE(Main().Control(1040)->isVisible());
}

TEST_F(UiTest, StartsWithConfigTextsAndDefaultProfiles) {
    WriteText(startup.File("config.ini"),
              "[Total]\r\nAppName=Recorder\r\nButtonInit=Write card\r\nMenuItemAbout=\r\n"
              "[Profiles]\r\nProf3=Night\r\n[GrSize]\r\nName=Picture\r\n"
              "[Messages]\r\nErrInitNoCard=Insert a card\r\n[InitFile]\r\nVccControl=4\r\n");
    WriteBytes(startup.File("def.bin"), test::ProfileFileBytes());
    ui::MainDialog& d = Open();
    EXPECT_EQ(d.windowTitle(), "Recorder");
    EXPECT_EQ(Main().Text(1027), "Write card");
    EXPECT_EQ(d.Tabs().tabText(2), "Night");
    EXPECT_EQ(PageText(1002), "Picture");
    EXPECT_FALSE(d.HasAboutEntry());
    EXPECT_EQ(d.Settings.Messages.ErrInitNoCard, "Insert a card");
    EXPECT_EQ(d.Settings.Device.VccControl, 4U);
    EXPECT_EQ(d.Table[3][word::FrameSize], test::PageRecord(3)[word::FrameSize]);
    d.SelectTab(2);
    EXPECT_EQ(PageText(1001), "Night");  // ProfileNumber 2
}

TEST_F(UiTest, TabSwitchStoresOutgoingAndShowsIncoming) {
    ui::MainDialog& d = Open();
    d.SelectTab(1);
    const bool colour = Page().Checked(1016);
    Click(Page(), 1016);
    Click(Page(), 1061);  // 176x120
    d.SelectTab(4);
    EXPECT_EQ(d.Table[1][word::Color], colour ? 0 : 1);
    EXPECT_EQ(d.Table[1][word::FrameSize], 5);
    EXPECT_EQ(PageText(1001), "Profile4");
    EXPECT_EQ(Page().Checked(1016), d.Table[4][word::Color] != 0);
}

TEST_F(UiTest, InitCardWithoutCard) {
    ui::MainDialog& d = Open();
    d.OnInitCard();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"No card present !!!!"});
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(UiTest, InitCardAsksAndWritesToTheSelectedDrive) {
    drives = {card.File("")};
    ui::MainDialog& d = Open();
    Main().Get<QTimeEdit>(1048)->setTime(QTime(13, 5, 9));
    Main().Get<QDateEdit>(1052)->setDate(QDate(2005, 3, 27));
    Main().Get<QLineEdit>(1051)->setText("7");
    Click(Main(), 1033);
    EXPECT_EQ(Main().Text(1033), "-");
    Click(Main(), 1080);

    dialogs.yes = false;
    d.OnInitCard();
    EXPECT_EQ(dialogs.asked,
              std::vector<std::string>{"Device must be formatted !!! \n Continue? "});
    EXPECT_FALSE(std::filesystem::exists(card.File("record.bin")));

    dialogs.yes = true;
    Click(Page(), 1016);  // an edit that no tab switch stored
    d.OnInitCard();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Initialization successfully complete"});
    const auto image = ReadBytes(card.File("record.bin"));
    ASSERT_EQ(image.size(), 7680U);
    const std::vector<std::uint8_t> clock(image.begin() + 10 * 512 + 28,
                                          image.begin() + 10 * 512 + 44);
    EXPECT_EQ(clock,
              (std::vector<std::uint8_t>{0, 13, 5, 9, 0, 5, 3, 27, 0xF9, 0, 0, 0, 1, 0, 0, 0}));
    ProfileTable loaded;
    test::RecordingNotifier quiet;
    ASSERT_TRUE(ostra::LoadProfileImage(card.File("record.bin"), 0, 7, loaded, quiet));
    EXPECT_EQ(loaded[0][word::Color], d.Table[0][word::Color]);
    EXPECT_NE(loaded[0][word::Color], MakeBuiltInProfile(0)[word::Color]);
    EXPECT_EQ(files.leftToRoot, 1);
}

TEST_F(UiTest, CloseRequestDuringWriteDropsTheSuccessMessage) {
    drives = {card.File("")};
    ui::MainDialog& d = Open();
    d.show();
    d.Table[6][word::Fps] = 9;  // the conversion complains during the write
    dialogs.onShow = [&d](const std::string&) { d.close(); };
    d.OnInitCard();
    EXPECT_EQ(dialogs.shown,
              std::vector<std::string>{"Type of fps error in function ConvertToSave"});
    EXPECT_EQ(ReadBytes(card.File("record.bin")).size(), 7680U);
    EXPECT_FALSE(d.isVisible());  // the close is carried out once the write has ended
}

TEST_F(UiTest, SaveLoadAndReset) {
    WriteBytes(startup.File("def.bin"), test::ProfileFileBytes());
    ui::MainDialog& d = Open();
    const ProfileTable fromDef = d.Table;

    // Save: the page is stored first, then the file written without a success message.
    Click(Page(), 1018);  // 6 fps on profile 0
    dialogs.savePath = card.File("mine.bin");
    d.OnSaveProfiles();
    EXPECT_EQ(dialogs.fileDialogs, std::vector<std::string>{"save *.bin"});
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(ReadBytes(card.File("mine.bin")).size(), 6144U);

    // Load, then Cancel: an unstored edit gives way to the table either way.
    Click(Page(), 1020);  // 1 fps, not stored
    dialogs.openPath.reset();
    d.OnLoadProfiles();
    EXPECT_TRUE(Page().Checked(1018));
    Click(Page(), 1020);
    dialogs.openPath = card.File("mine.bin");
    d.OnLoadProfiles();
    EXPECT_TRUE(Page().Checked(1018));
    EXPECT_EQ(d.Table[0][word::Fps], 2);

    // Reset reads the start-up folder's def.bin, even with the working folder elsewhere.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(card.Path());
    d.OnResetProfiles();
    std::filesystem::current_path(cwd);
    EXPECT_EQ(d.Table[0][word::Fps], fromDef[0][word::Fps]);
    EXPECT_EQ(d.Table[0][word::FixedA], 16);  // as def.bin holds it
    EXPECT_EQ(d.Table[7], fromDef[7]);
}

TEST_F(UiTest, EscapeClosesWithoutAQuestion) {
    ui::MainDialog& d = Open();
    d.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(UiTest, WriteErrorIsShownAndTheProgramGoesOn) {
    drives = {card.File("")};
    ui::MainDialog& d = Open();
    files.failWriteNumber = 3;
    d.OnInitCard();
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0],
              "File error: " + card.File("record.bin") + ": No space left on device");
    EXPECT_EQ(files.leftToRoot, 0);
}

TEST_F(UiTest, DriveListIsFilledAgainOnOpening) {
    ui::MainDialog& d = Open();
    auto* list = Main().Get<QComboBox>(1039);
    EXPECT_EQ(list->count(), 1);
    drives = {"/media/b/", "/media/a/"};
    d.RefreshDriveList();
    EXPECT_EQ(list->itemText(0), "/media/a/");
    EXPECT_EQ(list->itemText(1), "/media/b/");
    list->setCurrentIndex(1);
    drives = {"/media/c/", "/media/b/", "/media/a/"};
    list->showPopup();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), "/media/b/");
    list->hidePopup();
    // Typing a text that names no entry is no selection.
    list->setEditText("/elsewhere/");
    d.OnInitCard();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"No card present !!!!"});
}

TEST_F(UiTest, AboutBoxReadsConfigEachTimeItOpens) {
    ui::MainDialog& d = Open();
    auto plain = d.MakeAboutDialog();
    EXPECT_EQ(plain->windowTitle(), "About Ostra Manager");
    EXPECT_TRUE(plain->Controls().Text(1041).contains("OstraManager Version 1.3.3"));

    WriteText(startup.File("config.ini"), "[About]\r\na=One\r\na=Two\r\n");
    auto next = d.MakeAboutDialog();
    EXPECT_EQ(next->Controls().Text(1041), "One\nTwo\n");
    WriteText(startup.File("config.ini"), "[About]\r\nb=x\r\n");
    EXPECT_EQ(d.MakeAboutDialog()->Controls().Text(1041), "");
}

TEST_F(UiTest, AboutCaptionFromConfigAndPlainText) {
    WriteText(startup.File("config.ini"),
              "[Total]\r\nMenuItemAbout=<b>Info</b>\r\n[About]\r\na=<i>not italic</i>\r\n");
    ui::MainDialog& d = Open();
    auto about = d.MakeAboutDialog();
    EXPECT_EQ(about->windowTitle(), "<b>Info</b>");
    auto* label = about->Controls().Get<QLabel>(1041);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(UiTest, EightBitTextsShowAsCodePage1251) {
    // "Профиль" in code page 1251 bytes.
    WriteText(startup.File("config.ini"), "[Profiles]\r\nProf1=\xCF\xF0\xEE\xF4\xE8\xEB\xFC\r\n");
    ui::MainDialog& d = Open();
    EXPECT_EQ(d.Tabs().tabText(0), "Профиль");
}

// A config.ini text in code page 1251 followed by a Unicode path: each part shows as itself.
TEST_F(UiTest, MessageJoinsCodePageTextAndUnicodePath) {
    test::TempDir folder("Карта-€-");
    // Warning3 = "Нет файла " in code page 1251 bytes.
    WriteText(folder.File("config.ini"),
              "[Messages]\r\nWarning3=\xCD\xE5\xF2 \xF4\xE0\xE9\xEB\xE0 \r\n");
    ui::MainDialog& d = Open(folder.File(""));
    dialogs.savePath = card.File("mine.bin");
    d.OnSaveProfiles();
    ASSERT_EQ(dialogs.displayed.size(), 1U);
    EXPECT_EQ(dialogs.displayed[0],
              QStringLiteral("Нет файла ") + QString::fromUtf8(folder.File("SecFlow.bin")));
    EXPECT_TRUE(dialogs.displayed[0].contains(QStringLiteral("Карта-€-")));
}

TEST_F(UiTest, ControlsHaveAccessibleNames) {
    Open();
    // Controls without a text of their own carry a name that says what they set.
    for (int id : {1000, 1039, 1048, 1051, 1052, 1033}) {
        EXPECT_FALSE(Main().Control(id)->accessibleName().isEmpty()) << id;
    }
    for (int id : {1022, 1023, 1024, 1070, 1065, 1069}) {
        EXPECT_FALSE(Page().Control(id)->accessibleName().isEmpty()) << id;
    }
    EXPECT_EQ(Main().Control(1033)->accessibleName(), "Correction plus");
    Click(Main(), 1033);
    EXPECT_EQ(Main().Control(1033)->accessibleName(), "Correction minus");
}

}  // namespace
}  // namespace ostra
