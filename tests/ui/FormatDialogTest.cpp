#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "system/IoError.h"
#include "ui/FormatDialog.h"
#include "ui/SystemMenu.h"
#include "ui/UiFixture.h"

namespace ostra::test {

namespace {

using namespace main_dialog;

// A 32 GB card, which the SD rules give FAT32.
const WholeCard kCard{"/dev/sdx", "REC", 31'914'983'424ULL, 512, "", CardTask::Format};

}  // namespace

class FormatTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        drives = {Card("/media/u/REC/", "REC", kCard.bytes)};
        findWholeCard = [this](const std::string& root, CardTask task) {
            foundFrom.push_back(root);
            // Reached whole to be formatted: a refusal says so.
            EXPECT_EQ(task, CardTask::Format);
            return kCard;
        };
        formatWholeCard = [this](const WholeCard& card, const FormatOptions& options,
                                 const FormatProgress& progress) {
            {
                const std::lock_guard<std::mutex> one(formatting);
                formatted.push_back(card.device);
                given = options;
            }
            if (options.erase && progress.erased) {
                progress.erased(card.bytes / 2, card.bytes);
            }
            released.wait();
            if (failure) {
                throw *failure;
            }
            WholeCardFormatted done;
            done.outcome.plan.kind = options.fileSystem == FileSystemChoice::Exfat
                                         ? FileSystemKind::Exfat
                                         : FileSystemKind::Fat32;
            done.returned = returned;
            return done;
        };
        release.set_value();  // unless a test holds the format back
    }
    ui::FormatDialog* OpenFormat() {
        dialog->OpenFormat();
        return dialog->findChild<ui::FormatDialog*>();
    }
    // Until the format has ended and its messages are shown (boundedly).
    void WaitForFormat(ui::FormatDialog* format) {
        const QPointer<ui::FormatDialog> alive(format);
        QElapsedTimer waited;
        waited.start();
        while (alive && alive->Formatting() && waited.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(!alive || !alive->Formatting()) << "the format did not end";
    }
    QString Selected() {
        auto* list = Main().Get<QComboBox>(kDriveList);
        return list->currentIndex() < 0 ? QString()
                                        : QString::fromUtf8(list->currentData().toByteArray());
    }

    std::vector<std::string> foundFrom;
    std::mutex formatting;
    std::vector<std::string> formatted;
    FormatOptions given;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::optional<IoError> failure;
    CardReturned returned;
};

// With no card picked in the list there is nothing to format: the window says where to pick it.
TEST_F(FormatTest, NoCardPickedSaysToPickOne) {
    drives.clear();
    Open();
    EXPECT_EQ(OpenFormat(), nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0], "Pick the card to format in the drive list first.");
    EXPECT_TRUE(foundFrom.empty());
}

// Where the window has no system menu, the Menu key (or a right-click) on the drive list, where
// the card is picked, opens the window's menu rather than the field's Cut and Paste, and its
// "Format card…" opens the dialog for the card picked.
TEST_F(FormatTest, TheDriveListsMenuIsTheWindows) {
    if (ui::kHasSystemMenu) {
        GTEST_SKIP() << "the entries are in the window's system menu here";
    }
    Open();
    auto* list = Main().Get<QComboBox>(kDriveList);
    ASSERT_NE(list->lineEdit(), nullptr);
    for (QWidget* target : std::initializer_list<QWidget*>{list->lineEdit(), list}) {
        QStringList entries;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            for (QAction* action : menu->actions()) {
                entries << action->text();
            }
            const QList<QAction*> actions = menu->actions();
            const auto format = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
                return action->text() == QStringLiteral("Format card\u2026");
            });
            if (format != actions.end() && target == list) {
                (*format)->trigger();
            }
            menu->close();
        });
        QContextMenuEvent asked(QContextMenuEvent::Keyboard, target->rect().center(),
                                target->mapToGlobal(target->rect().center()));
        QApplication::sendEvent(target, &asked);
        EXPECT_TRUE(entries.contains(QStringLiteral("Format card\u2026")))
            << target->metaObject()->className() << ": " << entries.join(", ").toStdString();
        EXPECT_FALSE(entries.join(" ").contains("Paste")) << entries.join(", ").toStdString();
    }
    QApplication::processEvents();
    auto* format = dialog->findChild<ui::FormatDialog*>();
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(format->CardText().text().contains("/dev/sdx"));
}

// The dialog names the card, offers its label and the file system the SD rules give it, and
// every control says what it is to a screen reader.
TEST_F(FormatTest, TheDialogNamesTheCardAndItsChoices) {
    Open();
    ui::FormatDialog* format = OpenFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(foundFrom, std::vector<std::string>{"/media/u/REC/"});
    EXPECT_EQ(format->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(format->CardText().text().contains("REC"));
    EXPECT_TRUE(format->CardText().text().contains("/dev/sdx"));
    EXPECT_EQ(format->Label().text(), "REC");
    ASSERT_EQ(format->FileSystem().count(), 3);
    EXPECT_EQ(format->FileSystem().itemText(0), "Automatic (FAT32)");
    EXPECT_EQ(format->FileSystem().itemText(1), "FAT32");
    EXPECT_EQ(format->FileSystem().itemText(2), "exFAT");
    EXPECT_FALSE(format->Erase().isChecked());
    EXPECT_TRUE(format->Progress().isHidden());
    for (QWidget* control : std::initializer_list<QWidget*>{
             &format->CardText(), &format->Label(), &format->FileSystem(), &format->Erase(),
             &format->Progress(), &format->FormatButton(), &format->CloseButton()}) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
    }
    EXPECT_TRUE(format->CardText().accessibleName().contains("/dev/sdx"));
}

// What stops a format, before it or from it, is said in a message; a card refused before the
// question is not asked about, and no card is formatted.
TEST_F(FormatTest, RefusalsAreSaid) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void(ui::FormatDialog&)> choose;
        bool dialogOpens;
        bool asked;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"card refused",
         [this] {
             findWholeCard = [](const std::string&, CardTask) -> WholeCard {
                 throw CardRefused("/dev/sda is a disk of the system's");
             };
         },
         {},
         false,
         false,
         "The card cannot be formatted: /dev/sda is a disk of the system's"},
        {"label too long for FAT32",
         {},
         [](ui::FormatDialog& f) {
             f.FileSystem().setCurrentIndex(1);
             f.Label().setText("FAR TOO LONG A LABEL");
         },
         true,
         false,
         "The card cannot be formatted so: The label"},
        {"the card fails",
         [this] { failure = IoError("/dev/sdx", "I/O error"); },
         {},
         true,
         true,
         "REC was not formatted: /dev/sdx: I/O error"},
        {"the user says no", [this] { dialogs.yes = false; }, {}, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        findWholeCard = [](const std::string&, CardTask) { return kCard; };
        failure.reset();
        dialogs.shown.clear();
        dialogs.asked.clear();
        dialogs.yes = true;
        formatted.clear();
        if (c.arrange) {
            c.arrange();
        }
        Open();
        ui::FormatDialog* format = OpenFormat();
        ASSERT_EQ(format != nullptr, c.dialogOpens);
        if (format != nullptr) {
            if (c.choose) {
                c.choose(*format);
            }
            format->FormatButton().click();
            WaitForFormat(format);
        }
        EXPECT_EQ(!dialogs.asked.empty(), c.asked);
        const bool formatTried = c.asked && dialogs.yes;
        EXPECT_EQ(formatted.size(), formatTried ? 1U : 0U);
        if (std::string(c.said).empty()) {
            EXPECT_TRUE(dialogs.shown.empty());
        } else {
            ASSERT_EQ(dialogs.shown.size(), 1U);
            EXPECT_EQ(dialogs.shown[0].rfind(c.said, 0), 0U) << dialogs.shown[0];
        }
        if (format != nullptr) {
            EXPECT_TRUE(format->FormatButton().isEnabled());
        }
        dialog.reset();
    }
}

// The whole way: the question, the format on its own thread with the commands off and the
// erase on the bar, an Escape that waits for the end, the message, and the card selected where
// the system mounted it again.
TEST_F(FormatTest, FormatsAndFollowsTheCardToItsNewMount) {
    release = {};
    released = release.get_future().share();
    Open();
    ui::FormatDialog* format = OpenFormat();
    ASSERT_NE(format, nullptr);
    format->Label().setText("TRIP");
    format->Erase().setChecked(true);
    format->FormatButton().click();
    ASSERT_EQ(dialogs.asked.size(), 1U);
    EXPECT_EQ(dialogs.asked[0], FormatQuestion(kCard).English());
    EXPECT_EQ(dialogs.asked[0].rfind("Format REC (", 0), 0U);

    QElapsedTimer waited;
    waited.start();
    while (format->Progress().isHidden() && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(format->Formatting());
    EXPECT_EQ(format->Progress().value(), 500);
    for (QWidget* control :
         std::initializer_list<QWidget*>{&format->Label(), &format->FileSystem(), &format->Erase(),
                                         &format->FormatButton(), &format->CloseButton()}) {
        EXPECT_FALSE(control->isEnabled()) << control->accessibleName().toStdString();
    }
    // A second Format, as an assistive tool could press it, starts nothing.
    format->FormatButton().click();

    // Escape waits for the end.
    const QPointer<ui::FormatDialog> alive(format);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(format, &escape);
    QApplication::processEvents();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(format->isVisible());

    drives = {Card("/media/u/OTHER/", "OTHER", 1ULL << 30),
              Card("/media/u/TRIP/", "TRIP", kCard.bytes)};
    returned = {"/media/u/TRIP", {Phrase::Verbatim("the system has not checked the new volume")}};
    release.set_value();
    WaitForFormat(format);
    while (alive && alive->isVisible() && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(!alive || !alive->isVisible());

    EXPECT_EQ(formatted, std::vector<std::string>{"/dev/sdx"});
    EXPECT_EQ(given.label, "TRIP");
    EXPECT_EQ(given.fileSystem, FileSystemChoice::Auto);
    EXPECT_TRUE(given.erase);
    EXPECT_EQ(given.stamp.year, 2026);
    EXPECT_EQ(given.stamp.hour, 10);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0],
              "REC was formatted as FAT32.\nThe system has not checked the new volume.");
    EXPECT_EQ(Selected(), "/media/u/TRIP/");
}

// Not mounted again: the list is read anew, and the user's selection is not moved elsewhere.
TEST_F(FormatTest, ACardNotMountedAgainLeavesTheListAsItIs) {
    Open();
    ui::FormatDialog* format = OpenFormat();
    ASSERT_NE(format, nullptr);
    format->FileSystem().setCurrentIndex(2);
    drives = {Card("/media/u/OTHER/", "OTHER", 1ULL << 30)};
    returned = {"", {Phrase::Verbatim("the system did not mount the new volume: not authorized")}};
    format->FormatButton().click();
    WaitForFormat(format);
    EXPECT_EQ(given.fileSystem, FileSystemChoice::Exfat);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(
        dialogs.shown[0],
        "REC was formatted as exFAT.\nThe system did not mount the new volume: not authorized.");
    EXPECT_EQ(Selected(), "");
    EXPECT_TRUE(format->isVisible());
}

}  // namespace ostra::test
