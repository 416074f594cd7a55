#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/TextOverrides.h"
#include "image/ProfileImageLoader.h"
#include "ui/AboutDialog.h"
#include "ui/AppIcon.h"
#include "ui/DialogTemplate.h"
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
    EXPECT_EQ(Main().Text(main_dialog::kInitCard), "InitCard");
    EXPECT_EQ(d.Tabs().count(), 8);
    EXPECT_EQ(d.Tabs().tabText(0), "Profile1");
    EXPECT_EQ(d.Tabs().tabText(7), "Profile8");
    EXPECT_EQ(PageText(profile_page::kProfileName), "Profile0");
    EXPECT_EQ(PageText(profile_page::kVasOnLevelLabel), "Порог срабатывания:");
    EXPECT_TRUE(d.HasAboutEntry());
    EXPECT_EQ(d.Settings(), InterfaceSettings{});
    // No def.bin: built-in profiles, silently.
    EXPECT_EQ(d.Table()[5], MakeBuiltInProfile(5));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Main().Get<QComboBox>(main_dialog::kDriveList)->currentText(), "Empty");
    EXPECT_EQ(Main().Get<QLineEdit>(main_dialog::kCorrection)->text(), "0");
    EXPECT_FALSE(Main().Checked(main_dialog::kIncludeFirmware));
    EXPECT_FALSE(Main().Control(main_dialog::kProgress)->isVisible());
}

TEST_F(UiTest, StartsWithConfigTextsAndDefaultProfiles) {
    WriteText(startup.File("config.ini"),
              "[Total]\r\nAppName=Recorder\r\nButtonInit=Write card\r\nMenuItemAbout=\r\n"
              "[Profiles]\r\nProf3=Night\r\n[GrSize]\r\nName=Picture\r\n"
              "[Messages]\r\nErrInitNoCard=Insert a card\r\n[InitFile]\r\nVccControl=4\r\n");
    WriteBytes(startup.File("def.bin"), test::ProfileFileBytes());
    ui::MainDialog& d = Open();
    EXPECT_EQ(d.windowTitle(), "Recorder");
    EXPECT_EQ(Main().Text(main_dialog::kInitCard), "Write card");
    EXPECT_EQ(d.Tabs().tabText(2), "Night");
    EXPECT_EQ(PageText(profile_page::kSizeBox), "Picture");
    EXPECT_FALSE(d.HasAboutEntry());
    EXPECT_EQ(d.Settings().Messages.ErrInitNoCard, "Insert a card");
    EXPECT_EQ(d.Settings().Device.VccControl, 4U);
    EXPECT_EQ(d.Table()[3][word::FrameSize], test::PageRecord(3)[word::FrameSize]);
    d.Tabs().setCurrentIndex(2);
    EXPECT_EQ(PageText(profile_page::kProfileName), "Night");  // ProfileNumber 2
}

TEST_F(UiTest, TabSwitchStoresOutgoingAndShowsIncoming) {
    ui::MainDialog& d = Open();
    d.Tabs().setCurrentIndex(1);
    const bool colour = Page().Checked(profile_page::kColor);
    Click(Page(), profile_page::kColor);
    Click(Page(), profile_page::kNtsc176);  // 176x120
    d.Tabs().setCurrentIndex(4);
    EXPECT_EQ(d.Table()[1][word::Color], colour ? 0 : 1);
    EXPECT_EQ(d.Table()[1][word::FrameSize], 5);
    EXPECT_EQ(PageText(profile_page::kProfileName), "Profile4");
    EXPECT_EQ(Page().Checked(profile_page::kColor), d.Table()[4][word::Color] != 0);
}

TEST_F(UiTest, InitCardWithoutCard) {
    Open();
    Click(Main(), main_dialog::kInitCard);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"No card present !!!!"});
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(UiTest, InitCardAsksAndWritesToTheSelectedDrive) {
    drives = {test::Card(card.File(""))};
    ui::MainDialog& d = Open();
    Main().Get<QTimeEdit>(main_dialog::kTime)->setTime(QTime(13, 5, 9));
    Main().Get<QDateEdit>(main_dialog::kDate)->setDate(QDate(2005, 3, 27));
    Main().Get<QLineEdit>(main_dialog::kCorrection)->setText("7");
    Click(Main(), main_dialog::kSign);
    EXPECT_EQ(Main().Text(main_dialog::kSign), "-");
    Click(Main(), main_dialog::kSynchronizeTime);

    dialogs.yes = false;
    Click(Main(), main_dialog::kInitCard);
    EXPECT_EQ(dialogs.asked,
              std::vector<std::string>{"Device must be formatted !!! \n Continue? "});
    EXPECT_FALSE(std::filesystem::exists(card.File("record.bin")));

    dialogs.yes = true;
    Click(Page(), profile_page::kColor);  // an edit that no tab switch stored
    Click(Main(), main_dialog::kInitCard);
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
    EXPECT_EQ(loaded[0][word::Color], d.Table()[0][word::Color]);
    EXPECT_NE(loaded[0][word::Color], MakeBuiltInProfile(0)[word::Color]);
    EXPECT_EQ(files.leftToRoot, 1);
}

TEST_F(UiTest, CloseRequestDuringWriteDropsTheSuccessMessage) {
    drives = {test::Card(card.File(""))};
    ui::MainDialog& d = Open();
    d.show();
    // No frame rate chosen on the page: the conversion complains during the write.
    Page().SetChoice(profile_page::kFpsGroup, -1);
    dialogs.onShow = [&d](const std::string&) { d.close(); };
    Click(Main(), main_dialog::kInitCard);
    EXPECT_EQ(dialogs.shown,
              std::vector<std::string>{"Type of fps error in function ConvertToSave"});
    EXPECT_EQ(ReadBytes(card.File("record.bin")).size(), 7680U);
    EXPECT_FALSE(d.isVisible());  // the close is carried out once the write has ended
}

// Escape while the card is being written (the window's thread answers meanwhile) is a close
// request: the window stays until the write has ended, then closes without the success message.
TEST_F(UiTest, EscapeDuringWriteClosesOnceItHasEnded) {
    drives = {test::Card(card.File(""))};
    ui::MainDialog& d = Open();
    d.show();
    bool pressed = false;
    bool visibleMeanwhile = false;
    files.onWrite = [&] {
        if (std::exchange(pressed, true)) {
            return;
        }
        QMetaObject::invokeMethod(
            &d,
            [&] {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&d, &escape);
                visibleMeanwhile = d.isVisible();
            },
            Qt::BlockingQueuedConnection);
    };
    Click(Main(), main_dialog::kInitCard);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(visibleMeanwhile);
    EXPECT_EQ(ReadBytes(card.File("record.bin")).size(), 7680U);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(d.isVisible());
}

// A set saved as text, edited by hand (one frame rate) and written by ostra-card gives the
// image the window writes after the same edit on the page; the window loads the edited text,
// and refuses a broken one with where and why, keeping its profiles.
TEST_F(UiTest, ProfileSetAsTextMatchesThePage) {
    WriteBytes(startup.File("def.bin"), test::ProfileFileBytes());
    ui::MainDialog& d = Open();
    Main().Get<QTimeEdit>(main_dialog::kTime)->setTime(QTime(13, 5, 9));
    Main().Get<QDateEdit>(main_dialog::kDate)->setDate(QDate(2005, 3, 27));
    dialogs.savePath = card.File("set.json");
    Click(Main(), main_dialog::kSaveProfiles);
    ASSERT_TRUE(dialogs.shown.empty());
    const std::vector<std::uint8_t> bytes = ReadBytes(card.File("set.json"));
    const std::string saved(bytes.begin(), bytes.end());
    EXPECT_EQ(saved.find("\"name\": \"Profile1\""), saved.find("\"name\""));
    const std::size_t fps = saved.find("\"fps\": ");
    ASSERT_NE(fps, std::string::npos);
    std::string edited = saved;
    edited.replace(fps, saved.find(',', fps) - fps, "\"fps\": 6");
    WriteText(card.File("edited.json"), edited);

    Click(Page(), profile_page::kFps6);
    dialogs.savePath = card.File("page.bin");
    Click(Main(), main_dialog::kSaveProfiles);
    QProcess tool;
    tool.start(
        QStringLiteral(OSTRA_CARD_PATH),
        {QStringLiteral("write"), QStringLiteral("--startup-dir"),
         QString::fromStdString(startup.File("")), QStringLiteral("--profiles"),
         QString::fromStdString(card.File("edited.json")), QStringLiteral("--out"),
         QString::fromStdString(card.File("text.bin")), QStringLiteral("--date"),
         QStringLiteral("2005-03-27"), QStringLiteral("--time"), QStringLiteral("13:05:09")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(ReadBytes(card.File("text.bin")), ReadBytes(card.File("page.bin")));

    Click(Page(), profile_page::kFps1);  // not stored: the loaded set replaces it
    dialogs.openPath = card.File("edited.json");
    Click(Main(), main_dialog::kLoadProfiles);
    EXPECT_TRUE(Page().Checked(profile_page::kFps6));
    const ProfileTable loaded = d.Table();

    WriteText(card.File("broken.json"), "{\"profiles\": [");
    dialogs.openPath = card.File("broken.json");
    Click(Main(), main_dialog::kLoadProfiles);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0].rfind("The profile set was not loaded: " + card.File("broken.json") +
                                         "\nline 1: syntax error",
                                     0),
              0U)
        << dialogs.shown[0];
    EXPECT_EQ(d.Table(), loaded);
}

TEST_F(UiTest, SaveLoadAndReset) {
    WriteBytes(startup.File("def.bin"), test::ProfileFileBytes());
    ui::MainDialog& d = Open();
    const ProfileTable fromDef = d.Table();

    // Save: the page is stored first, then the file written without a success message.
    Click(Page(), profile_page::kFps6);  // 6 fps on profile 0
    dialogs.savePath = card.File("mine.bin");
    Click(Main(), main_dialog::kSaveProfiles);
    EXPECT_EQ(dialogs.fileDialogs, std::vector<std::string>{"save *.bin;;Profile set (*.json)"});
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(ReadBytes(card.File("mine.bin")).size(), 6144U);

    // Load, then Cancel: an unstored edit gives way to the table either way.
    Click(Page(), profile_page::kFps1);  // 1 fps, not stored
    dialogs.openPath.reset();
    Click(Main(), main_dialog::kLoadProfiles);
    EXPECT_TRUE(Page().Checked(profile_page::kFps6));
    Click(Page(), profile_page::kFps1);
    dialogs.openPath = card.File("mine.bin");
    Click(Main(), main_dialog::kLoadProfiles);
    EXPECT_TRUE(Page().Checked(profile_page::kFps6));
    EXPECT_EQ(d.Table()[0][word::Fps], 2);

    // Reset reads the start-up folder's def.bin, even with the working folder elsewhere.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(card.Path());
    Click(Main(), main_dialog::kResetProfiles);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(d.Table()[0][word::Fps], fromDef[0][word::Fps]);
    EXPECT_EQ(d.Table()[0][word::FixedA], 16);  // as def.bin holds it
    EXPECT_EQ(d.Table()[7], fromDef[7]);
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
    drives = {test::Card(card.File(""))};
    Open();
    files.failWriteNumber = 3;
    Click(Main(), main_dialog::kInitCard);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0],
              "File error: " + card.File("record.bin") + ": No space left on device");
    EXPECT_EQ(files.leftToRoot, 0);
}

TEST_F(UiTest, DriveListIsFilledAgainOnOpening) {
    Open();
    auto* list = Main().Get<QComboBox>(main_dialog::kDriveList);
    EXPECT_EQ(list->count(), 1);
    drives = {test::Card("/media/b/"), test::Card("/media/a/")};
    OpenDriveList();
    EXPECT_EQ(list->itemText(0), "/media/a/");
    EXPECT_EQ(list->itemText(1), "/media/b/");
    list->setCurrentIndex(1);
    drives = {test::Card("/media/c/"), test::Card("/media/b/"), test::Card("/media/a/")};
    list->showPopup();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), "/media/b/");
    list->hidePopup();
    // Typing a text that names no entry is no selection.
    list->setEditText("/elsewhere/");
    Click(Main(), main_dialog::kInitCard);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"No card present !!!!"});
}

// After a card write the card is ejected; when that fails the write still succeeded, and one
// more message says why and what to do.
TEST_F(UiTest, CardIsEjectedAfterTheWrite) {
    drives = {test::Card(card.File(""))};
    Open();
    Click(Main(), main_dialog::kInitCard);
    EXPECT_EQ(ejected, std::vector<std::string>{card.File("")});
    // Ejected before the user is told that the card is done.
    EXPECT_EQ(shownWhenEjected, 0U);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Initialization successfully complete"});

    // Each cause of a failed eject comes after the success message, with its own advice.
    const struct {
        EjectOutcome outcome;
        std::string said;
    } failures[] = {
        {{false, "target is busy", EjectFailure::Busy, {"sleep (process 77)"}},
         "it is in use by sleep (process 77).\nClose these programs"},
        {{false, "Not authorized to perform operation", EjectFailure::NotAllowed, {}},
         "you may not eject this card here (the system says: Not authorized to perform "
         "operation).\nEject it from the file manager"},
        {{false, "no disk service (UDisks2) is running", EjectFailure::NoDiskService, {}},
         "no disk service (UDisks2) is running.\nUnmount the card"},
        // A handful of names, and how many more there are.
        {{false,
          "target is busy",
          EjectFailure::Busy,
          {"a (1)", "b (2)", "c (3)", "d (4)", "e (5)", "f (6)", "g (7)"}},
         "it is in use by a (1), b (2), c (3), d (4), e (5) and 2 more.\nClose these programs"},
        {{false,
          "target is busy",
          EjectFailure::Busy,
          {"a (1)", "b (2)", "c (3)", "d (4)", "e (5)"}},
         "it is in use by a (1), b (2), c (3), d (4), e (5).\nClose these programs"},
        {{false, "target is busy", EjectFailure::Busy, {}},
         "another program still uses it (the system says: target is busy).\nClose anything"},
    };
    for (const auto& failure : failures) {
        ejectOutcome = failure.outcome;
        dialogs.shown.clear();
        Click(Main(), main_dialog::kInitCard);
        ASSERT_EQ(dialogs.shown.size(), 2U);
        EXPECT_EQ(dialogs.shown[0], "Initialization successfully complete");
        EXPECT_EQ(dialogs.shown[1].rfind(
                      "The card was written, but it could not be ejected: " + failure.said, 0),
                  0U)
            << dialogs.shown[1];
        EXPECT_EQ(ReadBytes(card.File("record.bin")).size(), 7680U);
    }

    // Saving a profile file ejects nothing.
    ejected.clear();
    dialogs.savePath = card.File("mine.bin");
    Click(Main(), main_dialog::kSaveProfiles);
    EXPECT_TRUE(ejected.empty());
}

// The system may ask for a password before it ejects; meanwhile the window answers (it is
// painted and takes events), its commands stay off, and the messages come once the eject is done.
TEST_F(UiTest, WindowAnswersWhileTheEjectWaitsForAPassword) {
    drives = {test::Card(card.File(""))};
    Open();
    std::atomic<bool> answered{false};
    bool commandsOff = false;
    std::size_t shownMeanwhile = 1;
    // The eject's stand-in asks the window's thread to paint the window and look at it, and
    // waits a while for its answer, as a password prompt keeps the eject waiting.
    beforeEject = [&](const std::string&) {
        QMetaObject::invokeMethod(dialog.get(), [&] {
            dialog->grab();
            commandsOff =
                !Main().Control(main_dialog::kInitCard)->isEnabled() && !Tabs().isEnabled();
            shownMeanwhile = dialogs.shown.size();
            answered = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!answered && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    Click(Main(), main_dialog::kInitCard);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(commandsOff);
    EXPECT_EQ(shownMeanwhile, 0U);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Initialization successfully complete"});
    EXPECT_TRUE(Main().Control(main_dialog::kInitCard)->isEnabled());
}

// The selection stays on its card while it is there, falls back to "Empty" when it goes, and a
// card that comes is never chosen for the user.
TEST_F(UiTest, DriveListFollowsTheCards) {
    drives = {test::Card("/media/a/", "A", 1ULL << 30)};
    Open();
    auto* list = Main().Get<QComboBox>(main_dialog::kDriveList);
    // Each entry says which card it is (the formats are the discovery's own tests').
    EXPECT_EQ(list->currentText(), QString::fromStdString(DriveEntryText(drives[0]).English()));
    EXPECT_TRUE(list->currentText().contains(QStringLiteral("1.0 GB")));
    drives = {test::Card("/media/b/", "B"), test::Card("/media/a/", "A", 1ULL << 30)};
    OpenDriveList();
    EXPECT_EQ(list->currentData().toString(), "/media/a/");
    drives = {test::Card("/media/b/", "B")};
    OpenDriveList();
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->currentText(), "Empty");
    Click(Main(), main_dialog::kInitCard);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"No card present !!!!"});
    drives = {};
    OpenDriveList();
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText(), "Empty");
    drives = {test::Card("/media/c/")};
    OpenDriveList();
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->currentText(), "Empty");
    EXPECT_TRUE(dialogs.asked.empty());
    // Opened without a selection, the list stands on its first entry (and chooses nothing).
    list->showPopup();
    EXPECT_EQ(list->view()->currentIndex().row(), 0);
    list->hidePopup();
    EXPECT_EQ(list->currentIndex(), -1);
    // The same cards again leave the list as it stands, what the user typed included.
    list->setCurrentIndex(0);
    list->setEditText(QStringLiteral("/media/c"));
    OpenDriveList();
    EXPECT_EQ(list->currentText(), "/media/c");
}

// A card's entry is wider than the box. However the entry came there, the box shows its start
// (the card's label, or its drive letter) and the whole entry is the box's tooltip and its
// description to a screen reader; with no card chosen there is none.
TEST_F(UiTest, DriveListShowsTheStartOfEachEntry) {
    const Drive first = test::Card("/media/user/FIRST/", "A CARD WITH A LONG LABEL", 2ULL << 30);
    const Drive second = test::Card("/media/user/SECOND/", "ANOTHER LONG LABEL", 4ULL << 30);
    const auto entry = [](const Drive& drive) {
        return QString::fromStdString(DriveEntryText(drive).English());
    };
    drives = {first};
    Open();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    auto* list = Main().Get<QComboBox>(main_dialog::kDriveList);
    QLineEdit* edit = list->lineEdit();
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(entry(first)), edit->width());
    const auto key = [](QWidget* to, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &press);
    };
    const auto click = [](QWidget* on, QPoint at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent mouse(type, at, on->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(on, &mouse);
        }
    };
    // In the open list: the entry at row, chosen by a click or by Enter.
    const auto choose = [&](int row, bool byMouse) {
        list->showPopup();
        QAbstractItemView* entries = list->view();
        const QModelIndex at = list->model()->index(row, 0);
        if (byMouse) {
            click(entries->viewport(), entries->visualRect(at).center());
        } else {
            entries->setCurrentIndex(at);
            key(entries, Qt::Key_Return);
        }
        ASSERT_FALSE(entries->isVisible());
    };
    const auto focusOnList = [&] {
        list->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), list);
    };
    const QString none;
    const struct {
        const char* how;
        std::function<void()> act;
        QString shown;
        QString whole;       // the tooltip and description
        bool typed = false;  // the caret stays where the user's typing left it
    } steps[] = {
        {"filled at the start", [] {}, entry(first), entry(first)},
        {"filled again as a card comes",
         [&] {
             drives = {second, first};
             OpenDriveList();
         },
         entry(first), entry(first)},
        {"Down on the box",
         [&] {
             focusOnList();
             key(list, Qt::Key_Down);
         },
         entry(second), entry(second)},
        {"Up on the box",
         [&] {
             focusOnList();
             key(list, Qt::Key_Up);
         },
         entry(first), entry(first)},
        {"Enter on an entry of the open list", [&] { choose(1, false); }, entry(second),
         entry(second)},
        {"a click on an entry of the open list", [&] { choose(0, true); }, entry(first),
         entry(first)},
        {"a click on the entry already chosen", [&] { choose(0, true); }, entry(first),
         entry(first)},
        {"the list opened by an assistive tool, an entry chosen with the keys",
         [&] {
             QAccessibleInterface* box = QAccessible::queryAccessibleInterface(list);
             ASSERT_NE(box->actionInterface(), nullptr);
             box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
             ASSERT_TRUE(list->view()->isVisible());
             key(list->view(), Qt::Key_Down);
             key(list->view(), Qt::Key_Return);
         },
         entry(second), entry(second)},
        {"Tab into the box",
         [&] {
             QWidget* before = Main().Control(main_dialog::kInitCard);
             before->setFocus(Qt::OtherFocusReason);
             key(before, Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), list);
             // All selected, as Tab selects an edit field, with the caret at the start.
             EXPECT_EQ(edit->selectedText(), entry(second));
         },
         entry(second), entry(second)},
        {"typed away from the entry",
         [&] {
             focusOnList();
             edit->end(false);
             key(edit, Qt::Key_Backspace);
         },
         entry(second).chopped(1), none, true},
        {"the chosen card gone",
         [&] {
             drives = {first};
             OpenDriveList();
         },
         QStringLiteral("Empty"), none},
        {"no card at all",
         [&] {
             drives = {};
             OpenDriveList();
         },
         QStringLiteral("Empty"), none},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        step.act();
        EXPECT_EQ(list->currentText().toStdString(), step.shown.toStdString());
        EXPECT_EQ(edit->cursorPosition(), step.typed ? step.shown.size() : 0);
        EXPECT_EQ(list->toolTip().toStdString(), step.whole.toStdString());
        EXPECT_EQ(list->accessibleDescription().toStdString(), step.whole.toStdString());
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(list);
        EXPECT_EQ(heard->text(QAccessible::Description).toStdString(), step.whole.toStdString());
    }
}

// The open list is as wide as its widest entry, with room for its scroll bar when it has one.
TEST_F(UiTest, DriveListOpensAsWideAsItsWidestEntry) {
    std::vector<Drive> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back(test::Card("/media/user/CARD" + std::to_string(i) + "/",
                                  "LABEL OF CARD NUMBER " + std::to_string(i), 1ULL << 30));
    }
    Open();
    dialog->show();
    auto* list = Main().Get<QComboBox>(main_dialog::kDriveList);
    for (const std::vector<Drive>& cards :
         {std::vector<Drive>{test::Card("/media/user/A-RATHER-LONG-MOUNT-POINT/", "LABEL")},
          many}) {
        drives = cards;
        list->showPopup();
        QAbstractItemView* entries = list->view();
        for (const Drive& drive : cards) {
            EXPECT_GE(entries->viewport()->width(),
                      entries->fontMetrics().horizontalAdvance(
                          QString::fromStdString(DriveEntryText(drive).English())))
                << drive.root;
        }
        EXPECT_GE(entries->viewport()->width(), entries->sizeHintForColumn(0));
        list->hidePopup();
    }
}

TEST_F(UiTest, AboutBoxReadsConfigEachTimeItOpens) {
    ui::MainDialog& d = Open();
    auto plain = d.MakeAboutDialog();
    EXPECT_EQ(plain->windowTitle(), "About Ostra Manager");
    EXPECT_TRUE(plain->Controls().Text(about_dialog::kText).contains("OstraManager Version 1.3.3"));

    WriteText(startup.File("config.ini"), "[About]\r\na=One\r\na=Two\r\n");
    auto next = d.MakeAboutDialog();
    EXPECT_EQ(next->Controls().Text(about_dialog::kText), "One\nTwo\n");
    WriteText(startup.File("config.ini"), "[About]\r\nb=x\r\n");
    EXPECT_EQ(d.MakeAboutDialog()->Controls().Text(about_dialog::kText), "");
}

TEST_F(UiTest, AboutCaptionFromConfigAndPlainText) {
    WriteText(startup.File("config.ini"),
              "[Total]\r\nMenuItemAbout=<b>Info</b>\r\n[About]\r\na=<i>not italic</i>\r\n");
    ui::MainDialog& d = Open();
    auto about = d.MakeAboutDialog();
    EXPECT_EQ(about->windowTitle(), "<b>Info</b>");
    auto* label = about->Controls().Get<QLabel>(about_dialog::kText);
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
    Open(folder.File(""));
    dialogs.savePath = card.File("mine.bin");
    Click(Main(), main_dialog::kSaveProfiles);
    ASSERT_EQ(dialogs.displayed.size(), 1U);
    EXPECT_EQ(dialogs.displayed[0],
              QStringLiteral("Нет файла ") + QString::fromUtf8(folder.File("SecFlow.bin")));
    EXPECT_TRUE(dialogs.displayed[0].contains(QStringLiteral("Карта-€-")));
}

// Every config.ini binding names a control that its dialog's template has.
TEST(DialogTemplates, EveryOverrideNamesAControlOfItsTemplate) {
    for (const ControlRef& ref : OverriddenControls()) {
        const ui::DialogSpec& layout =
            ref.dialog == Dialog::Main ? ui::MainDialogTemplate() : ui::ProfilePageTemplate();
        const bool found =
            std::any_of(layout.controls.begin(), layout.controls.end(),
                        [&](const ui::ControlSpec& control) { return control.id == ref.id; });
        EXPECT_TRUE(found) << "template " << layout.id << " has no control " << ref.id;
    }
    EXPECT_EQ(OverriddenControls().size(), 42U);  // 6 on the main window, 36 on the page
}

// A screen reader hears the numbers the page shows, as they change.
// A slow card: after half a second the progress shows and advances, the window's own thread
// goes on meanwhile (its timers run, so it repaints), and no command can start; afterwards the
// commands come back.
TEST_F(UiTest, LongWriteShowsProgressWithTheCommandsOff) {
    WriteText(startup.File("v.txt"), "a=1\r\nb=2\r\nc=3\r\n");
    WriteBytes(startup.File("m.bin"), std::vector<std::uint8_t>(8U << 20, 0x4D));
    WriteBytes(startup.File("c.bin"), {1});
    drives = {test::Card(card.File(""))};
    Open();
    Main().SetChecked(main_dialog::kIncludeFirmware, true);
    auto* bar = Main().Get<QProgressBar>(main_dialog::kProgress);
    std::vector<int> shown;
    bool commandsOff = true;
    // Before every write the window is looked at from its own thread, which answers while the
    // card is being written.
    auto look = [&] {
        if (!bar->isHidden()) {
            shown.push_back(bar->value());
        }
        for (int id : {main_dialog::kInitCard, main_dialog::kSaveProfiles,
                       main_dialog::kLoadProfiles, main_dialog::kResetProfiles}) {
            commandsOff = commandsOff && !Main().Control(id)->isEnabled();
        }
        commandsOff = commandsOff && !Tabs().isEnabled();
    };
    files.onWrite = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        QMetaObject::invokeMethod(dialog.get(), look, Qt::BlockingQueuedConnection);
    };
    Click(Main(), main_dialog::kInitCard);
    EXPECT_EQ(ReadBytes(card.File("record.bin")).size(), (15U + 2 * 8192U + 1U) * 512U);
    ASSERT_GE(shown.size(), 3U);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_LT(shown.front(), shown.back());
    EXPECT_LE(shown.back(), 500);  // the read-back is the second half
    EXPECT_TRUE(commandsOff);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(Main().Control(main_dialog::kInitCard)->isEnabled());
    EXPECT_TRUE(Tabs().isEnabled());
}

TEST_F(UiTest, ValueLabelsSayTheirValues) {
    Open();
    ProfileRecord r = test::PageRecord(3);
    r[word::Vas] = 1;
    r[word::Motion] = 0;
    dialog->Page().RecordToPage(r);
    // Each control is named by the caption the screen shows beside it (without its colon), and
    // its value by the same name with the value.
    const struct {
        int caption, control, value;
        int position;
        QString said;
    } rows[] = {
        {profile_page::kVasOnTimeLabel, profile_page::kVasOnTime, profile_page::kVasOnTimeValue,
         310, "310"},
        {profile_page::kVasOnLevelLabel, profile_page::kVasOnLevel, profile_page::kVasOnLevelValue,
         65, "65"},
        {profile_page::kVasOffTimeLabel, profile_page::kVasOffTime, profile_page::kVasOffTimeValue,
         420, "420"},
        {profile_page::kSensitivityLabel, profile_page::kSensitivity,
         profile_page::kSensitivityValue, 64, "50%"},
    };
    for (const auto& row : rows) {
        Slider(row.control)->setValue(row.position);
        QString name = PageText(row.caption);
        name.remove(QLatin1Char(':'));
        EXPECT_EQ(Page().Control(row.control)->accessibleName(), name);
        EXPECT_EQ(Page().Control(row.value)->accessibleName(), name + ": " + row.said);
    }
    // A slider is heard at the value the screen shows beside it: the sensitivity in percent.
    for (const auto& [position, heard] :
         std::vector<std::pair<int, int>>{{64, 50}, {128, 100}, {2, 1}}) {
        Slider(profile_page::kSensitivity)->setValue(position);
        QAccessibleInterface* slider =
            QAccessible::queryAccessibleInterface(Page().Control(profile_page::kSensitivity));
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(slider->valueInterface(), nullptr);
        EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), heard) << position;
        EXPECT_EQ(slider->valueInterface()->maximumValue().toInt(), 100);
    }
    // A caption that config.ini replaces renames its control and the value beside it.
    Page().SetText(profile_page::kVasOnLevelLabel, QStringLiteral("Start level:"));
    EXPECT_EQ(Page().Control(profile_page::kVasOnLevel)->accessibleName(), "Start level");
    EXPECT_EQ(Page().Control(profile_page::kVasOnLevelValue)->accessibleName(), "Start level: 65");
}

// A screen reader names a choice by the box around it, so its buttons are the box's children,
// and a button under a column's caption by both ("PAL 704x288"). A radio group is one Tab
// stop, at its choice; the arrows change it.
TEST_F(UiTest, RadioGroupsSitInTheirBoxesWithOneTabStopEach) {
    using namespace profile_page;
    Open();
    for (const auto& [control, box] : std::vector<std::pair<int, int>>{{kQuality, kCompressionBox},
                                                                       {kLow, kCompressionBox},
                                                                       {kPal704, kSizeBox},
                                                                       {kNtsc176, kSizeBox},

                                                                       {kFps1, kFpsBox},
                                                                       {kLinear, kRecordTypeBox},
                                                                       {kVas, kStartBox},
                                                                       {kRate16k, kSoundBox}}) {
        EXPECT_EQ(Page().Control(control)->parentWidget(), Page().Control(box)) << control;
    }
    EXPECT_EQ(Page().Control(kPal352)->accessibleName(), "PAL 352x288");
    EXPECT_EQ(Page().Control(kNtsc176)->accessibleName(), "NTSC 176x120");
    // The next Tab stop after a control, as the window's focus chain has it.
    auto nextStop = [](QWidget* from) {
        for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && !w->isHidden()) {
                return w;
            }
        }
        return from;
    };
    Page().SetChoice(kSampleRateGroup, 1);
    Page().SetChoice(kCompressionGroup, 2);
    EXPECT_EQ(nextStop(Page().Control(kSound)), Page().Control(kRate16k));
    EXPECT_EQ(nextStop(Page().Control(kRate16k)), Page().Control(kLow));
    // An arrow moves the choice, and the Tab stop with it.
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    Page().Control(kLow)->setFocus(Qt::TabFocusReason);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(Page().Control(kLow), &up);
    EXPECT_EQ(QApplication::focusWidget(), Page().Control(kHigh));
    EXPECT_EQ(Page().Choice(kCompressionGroup), 1);
    EXPECT_EQ(nextStop(Page().Control(kRate16k)), Page().Control(kHigh));
}

// The clock's fields are one Tab stop each (the arrows reach their parts), and to a screen
// reader their value follows every change and their text is the one the screen shows.
TEST_F(UiTest, ClockFieldsAreOneStopEachAndHeardAsShown) {
    Open();
    auto* time = Main().Get<QTimeEdit>(main_dialog::kTime);
    auto* date = Main().Get<QDateEdit>(main_dialog::kDate);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    for (QWidget* field : {static_cast<QWidget*>(time), static_cast<QWidget*>(date)}) {
        field->setFocus(Qt::TabFocusReason);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &tab);
        EXPECT_NE(QApplication::focusWidget(), field) << field->accessibleName().toStdString();
    }
    struct Case {
        QDateTimeEdit* field;
        std::function<void()> set;
        QString shown;
    };
    for (const Case& c : std::vector<Case>{
             {time, [&] { time->setTime(QTime(13, 5, 9)); }, QStringLiteral("13:05:09")},
             {time, [&] { time->setTime(QTime(13, 6, 9)); }, QStringLiteral("13:06:09")},
             {date, [&] { date->setDate(QDate(2005, 3, 27)); }, QStringLiteral("27.03.2005")},
             {date, [&] { date->setDate(QDate(2005, 3, 28)); }, QStringLiteral("28.03.2005")}}) {
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(c.field);
        ASSERT_NE(heard, nullptr);
        ASSERT_NE(heard->valueInterface(), nullptr);
        ASSERT_NE(heard->textInterface(), nullptr);
        const QVariant before = heard->valueInterface()->currentValue();
        c.set();
        EXPECT_NE(heard->valueInterface()->currentValue(), before) << c.shown.toStdString();
        QAccessibleTextInterface* text = heard->textInterface();
        EXPECT_EQ(text->text(0, text->characterCount()), c.shown);
    }
}

// A control the template does not have, or of another kind, is named where it is asked for.
TEST_F(UiTest, MissingControlIsNamedWhereAskedFor) {
    Open();
    EXPECT_THROW(Main().Control(9999), std::logic_error);
    EXPECT_THROW(Main().Get<QSlider>(main_dialog::kInitCard), std::logic_error);
    EXPECT_NE(Main().Get<QPushButton>(main_dialog::kInitCard), nullptr);
}

// The drive list is announced by its entry on Linux; what it is for comes from a label tied
// to it, which the window does not show.
TEST_F(UiTest, DriveListIsLabelledForWhatItIsFor) {
    Open();
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(Main().Control(main_dialog::kDriveList));
    ASSERT_NE(list, nullptr);
    QStringList labels;
    for (const auto& [label, relation] : list->relations(QAccessible::Label)) {
        labels << label->text(QAccessible::Name);
    }
    EXPECT_EQ(labels, QStringList{QStringLiteral("Card drive")});
}

// What assistive tools were told of the drive list's field: its caret moves and selections.
std::vector<std::string> fieldMoves;

void RecordFieldMoves(QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextSelectionChanged) {
        fieldMoves.push_back("selection");
    } else if (event->type() == QAccessible::TextCaretMoved) {
        fieldMoves.push_back("caret");
    }
}

// The handler in force now.
QAccessible::UpdateHandler CurrentHandler() {
    const QAccessible::UpdateHandler now = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(now);
    return now;
}

// Tab selects the drive list's field, as it does an edit field, so that typing replaces the
// entry; opening the list takes that selection away. Told of either, a screen reader reads the
// entry as selected text before it reads the box, or says "Text unselected" as the list opens:
// the box's own focus and the opened list say what there is to hear.
TEST_F(UiTest, DriveListTellsNoMoveOfItsFieldOnTabOrOpening) {
    drives = {test::Card("/media/a/", "A", 1ULL << 30)};
    Open();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    auto* list = Main().Get<QComboBox>(main_dialog::kDriveList);
    QLineEdit* edit = list->lineEdit();
    const QString entry = list->currentText();
    const auto tab = [] {
        QWidget* before = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(before, &press);
    };
    // Qt tells only while an assistive tool listens, which the offscreen platform never has: the
    // field's moves are handed to the handler in force as Qt hands them, when the field says it
    // made them.
    const QMetaObject::Connection selection =
        QObject::connect(edit, &QLineEdit::selectionChanged, [edit] {
            QAccessibleTextSelectionEvent event(edit, edit->selectionStart(), edit->selectionEnd());
            CurrentHandler()(&event);
        });
    const QMetaObject::Connection caret =
        QObject::connect(edit, &QLineEdit::cursorPositionChanged, [edit](int, int now) {
            QAccessibleTextCursorEvent event(edit, now);
            CurrentHandler()(&event);
        });
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&RecordFieldMoves);
    const struct {
        const char* how;
        std::function<void()> act;
        bool tabbed = false;  // Tab selected the entry, for typing to replace it
    } steps[] = {
        {"Tab into the box",
         [&] {
             Main().Control(main_dialog::kInitCard)->setFocus(Qt::OtherFocusReason);
             tab();
         },
         true},
        {"the list opened", [&] { list->showPopup(); }},
        {"the list closed, Tab away and back",
         [&] {
             list->hidePopup();
             tab();
             list->setFocus(Qt::TabFocusReason);
         },
         true},
        {"the list opened and filled anew as a card comes",
         [&] {
             drives = {test::Card("/media/b/", "B"), test::Card("/media/a/", "A", 1ULL << 30)};
             list->showPopup();
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        fieldMoves.clear();
        step.act();
        EXPECT_EQ(fieldMoves, std::vector<std::string>{});
        if (step.tabbed) {
            EXPECT_EQ(QApplication::focusWidget(), list);
            EXPECT_EQ(edit->selectedText(), entry);
        }
    }
    list->hidePopup();
    EXPECT_EQ(list->currentText(), entry);
    // A quiet change inside another (the field's caret put back as the list is filled anew)
    // leaves the handler that was in force before them.
    EXPECT_EQ(CurrentHandler(), &RecordFieldMoves);
    QAccessible::installUpdateHandler(before);
    QObject::disconnect(selection);
    QObject::disconnect(caret);
}

// A screen reader says where a tab stands among the profile tabs ("1 of 8") from the tab bar's
// children: they are the eight tabs, each at its place, and no scroll button of the bar's.
TEST_F(UiTest, ProfileTabsAreHeardAsTheEightTabsAlone) {
    Open();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&Tabs());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    ASSERT_EQ(bar->childCount(), 8);
    EXPECT_EQ(bar->child(8), nullptr);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* tab = bar->child(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab, bar->child(i));  // the same object each time
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), Tabs().tabText(i));
        EXPECT_EQ(tab->parent(), bar);
        EXPECT_EQ(bar->indexOfChild(tab), i);
        const QRect shown = Tabs().tabRect(i);
        EXPECT_EQ(tab->rect(), QRect(Tabs().mapToGlobal(shown.topLeft()), shown.size()));
        EXPECT_EQ(bar->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
        // Pressed, the tab is shown; the arrows' focus event for it names it.
        ASSERT_NE(tab->actionInterface(), nullptr);
        tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(Tabs().currentIndex(), i);
        EXPECT_EQ(bar->text(QAccessible::Name), Tabs().tabText(i));
        QAccessibleEvent focus(&Tabs(), QAccessible::Focus);
        focus.setChild(i);
        EXPECT_EQ(focus.accessibleInterface(), tab);
    }
}

// The window icon is the desktop icon, rendered from the one SVG at every size.
TEST(AppIconTest, RenderedFromTheSvgAtEverySize) {
    const QIcon icon = ui::AppIcon();
    EXPECT_EQ(icon.availableSizes().size(), 7);
    EXPECT_FALSE(icon.pixmap(48, 48).isNull());
    EXPECT_EQ(icon.pixmap(256, 256).size(), QSize(256, 256));
}

TEST_F(UiTest, ControlsHaveAccessibleNames) {
    Open();
    // Controls without a text of their own carry a name that says what they set.
    for (int id : {main_dialog::kTabs, main_dialog::kDriveList, main_dialog::kTime,
                   main_dialog::kCorrection, main_dialog::kDate, main_dialog::kSign}) {
        EXPECT_FALSE(Main().Control(id)->accessibleName().isEmpty()) << id;
    }
    for (int id :
         {profile_page::kVasOnLevel, profile_page::kVasOnTime, profile_page::kVasOffLevel,
          profile_page::kVasOffTime, profile_page::kSensitivity, profile_page::kWriteTime}) {
        EXPECT_FALSE(Page().Control(id)->accessibleName().isEmpty()) << id;
    }
    // The sign button is heard as a two-state control, "Correction minus", checked while the
    // sign is minus.
    QAccessibleInterface* sign =
        QAccessible::queryAccessibleInterface(Main().Control(main_dialog::kSign));
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->text(QAccessible::Name), "Correction minus");
    EXPECT_TRUE(sign->state().checkable);
    EXPECT_FALSE(sign->state().checked);
    Click(Main(), main_dialog::kSign);
    EXPECT_TRUE(sign->state().checked);
    sign->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(sign->state().checked);
    EXPECT_EQ(Main().Text(main_dialog::kSign), "+");
}

}  // namespace
}  // namespace ostra
