#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "system/IoError.h"
#include "ui/CheckDialog.h"
#include "ui/SystemMenu.h"
#include "ui/UiFixture.h"

namespace ostra::test {

namespace {

using namespace main_dialog;

const WholeCard kCheckedCard{"/dev/sdx", "REC", 1ULL << 30, 512, "1A2B-3C4D", CardTask::Check};

ProbeReport Report(ProbeVerdict verdict) {
    ProbeReport report;
    report.verdict = verdict;
    report.announcedBytes = kCheckedCard.bytes;
    report.usableBytes = kCheckedCard.bytes;
    if (verdict == ProbeVerdict::Counterfeit) {
        report.failure = CardFailure::Wraps;
        report.usableBytes = 96ULL << 20;
        report.firstBadOffset = 96ULL << 20;
    }
    return report;
}

}  // namespace

class CheckTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        drives = {Card("/media/u/REC/", "REC", kCheckedCard.bytes)};
        findWholeCard = [this](const std::string& root, CardTask task) {
            foundFrom.push_back(root);
            // Reached whole to be checked: a refusal says so.
            EXPECT_EQ(task, CardTask::Check);
            return kCheckedCard;
        };
        probeWholeCard = [this](const WholeCard& card, const ProbeOptions& options,
                                const ProbeProgress& progress) {
            {
                const std::lock_guard<std::mutex> one(checking);
                probed.push_back(card.device);
                run = options.run;
            }
            progress.advanced(1, 4, 150.0);
            // Held until released, or until asked to stop.
            while (released.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
                if (progress.stop()) {
                    WholeCardProbed stopped{Report(ProbeVerdict::Stopped), returned};
                    return stopped;
                }
            }
            if (failure) {
                std::rethrow_exception(failure);
            }
            return WholeCardProbed{Report(verdict), returned};
        };
        release.set_value();  // unless a test holds the check back
    }
    void HoldTheCheck() {
        release = {};
        released = release.get_future().share();
    }
    ui::CheckDialog* OpenCheck() {
        dialog->OpenCheck();
        return dialog->findChild<ui::CheckDialog*>();
    }
    // Until the check has ended and its messages are shown (boundedly).
    void WaitForCheck(ui::CheckDialog* check) {
        const QPointer<ui::CheckDialog> alive(check);
        QElapsedTimer waited;
        waited.start();
        while (alive && alive->Checking() && waited.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(!alive || !alive->Checking()) << "the check did not end";
    }
    // Until the bar shows something of the check (boundedly).
    void WaitForProgress(ui::CheckDialog& check) {
        QElapsedTimer waited;
        waited.start();
        while (check.Progress().value() <= 0 && waited.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_GT(check.Progress().value(), 0) << "no progress was shown";
    }
    // What the verdict says to a screen reader: its text, and the description it carries.
    static void ExpectReadable(ui::CheckDialog& check, const std::string& said) {
        const QString text = QString::fromStdString(said);
        EXPECT_TRUE(check.Verdict().isVisible());
        EXPECT_TRUE(check.Verdict().isReadOnly());
        EXPECT_EQ(check.Verdict().toPlainText(), text);
        EXPECT_EQ(check.Verdict().accessibleName(), "Verdict");
        EXPECT_TRUE(check.Verdict().accessibleDescription().contains(text));
        EXPECT_TRUE(check.accessibleDescription().contains(text));
        // Focused, it is read at once.
        EXPECT_EQ(check.focusWidget(), &check.Verdict());
    }
    QString Selected() {
        auto* list = Main().Get<QComboBox>(kDriveList);
        return list->currentIndex() < 0 ? QString()
                                        : QString::fromUtf8(list->currentData().toByteArray());
    }

    std::vector<std::string> foundFrom;
    std::mutex checking;
    std::vector<std::string> probed;
    std::uint64_t run = 0;
    ProbeVerdict verdict = ProbeVerdict::Genuine;
    std::exception_ptr failure;
    CardReturned returned{"/media/u/REC", {}};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
};

// The window's menu offers the check (and the format) only for a card picked in the drive list.
TEST_F(CheckTest, TheMenuEntriesNeedACardPicked) {
    if (ui::kHasSystemMenu) {
        GTEST_SKIP() << "the entries are in the system menu here";
    }
    for (const bool picked : {true, false}) {
        SCOPED_TRACE(picked ? "a card picked" : "none picked");
        if (!picked) {
            drives.clear();
        }
        Open();
        std::vector<std::pair<QString, bool>> entries;
        QTimer::singleShot(0, [&entries] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            for (QAction* action : menu->actions()) {
                entries.emplace_back(action->text(), action->isEnabled());
            }
            menu->close();
        });
        emit dialog->customContextMenuRequested(QPoint(5, 5));
        const auto entry = [&entries](const QString& text) {
            for (const auto& [shown, enabled] : entries) {
                if (shown == text) {
                    return std::optional<bool>(enabled);
                }
            }
            return std::optional<bool>();
        };
        EXPECT_EQ(entry(QStringLiteral("Check card\u2026")), std::optional<bool>(picked));
        EXPECT_EQ(entry(QStringLiteral("Format card\u2026")), std::optional<bool>(picked));
        dialog.reset();
    }
    // Reached another way (a shortcut, an assistive tool), it says where to pick the card.
    Open();
    EXPECT_EQ(OpenCheck(), nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0], "Pick the card to check in the drive list first.");
    EXPECT_TRUE(foundFrom.empty());
}

// The dialog names the card, offers the quick check first, and every control says what it is
// to a screen reader.
TEST_F(CheckTest, TheDialogNamesTheCardAndItsChoices) {
    Open();
    ui::CheckDialog* check = OpenCheck();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(foundFrom, std::vector<std::string>{"/media/u/REC/"});
    EXPECT_EQ(check->windowTitle(), "Check card");
    EXPECT_EQ(check->windowModality(), Qt::WindowModal);
    EXPECT_EQ(check->CardText().text(), "REC (1.0 GB, /dev/sdx)");
    EXPECT_TRUE(check->Quick().isChecked());
    EXPECT_FALSE(check->Full().isChecked());
    EXPECT_TRUE(check->Progress().isHidden());
    EXPECT_TRUE(check->Warning().isHidden());
    EXPECT_FALSE(check->StopButton().isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{
             &check->CardText(), &check->Quick(), &check->Full(), &check->Progress(),
             &check->Verdict(), &check->StartButton(), &check->StopButton(),
             &check->CloseButton()}) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
    }
    EXPECT_TRUE(check->CardText().accessibleName().contains("/dev/sdx"));
}

// The quick check: the verdict in words, shown and read; a card not to be used is warned of
// with the same words; the list follows the card to where the system mounted it again.
TEST_F(CheckTest, QuickCheckShowsAndSaysTheVerdict) {
    struct Case {
        ProbeVerdict verdict;
        bool warned;
    };
    for (const Case& c : {Case{ProbeVerdict::Genuine, false}, Case{ProbeVerdict::Counterfeit, true},
                          Case{ProbeVerdict::Damaged, true}}) {
        SCOPED_TRACE(VerdictName(c.verdict));
        verdict = c.verdict;
        probed.clear();
        drives = {Card("/media/u/REC/", "REC", kCheckedCard.bytes)};
        Open();
        ui::CheckDialog* check = OpenCheck();
        ASSERT_NE(check, nullptr);
        // The card comes back at another mount point.
        drives = {Card("/media/u/OTHER/", "OTHER", 1ULL << 30),
                  Card("/media/u/REC1/", "REC", kCheckedCard.bytes)};
        returned = {"/media/u/REC1", {Phrase::Verbatim("the system has not checked the volume")}};
        check->StartButton().click();
        WaitForCheck(check);
        EXPECT_EQ(probed, std::vector<std::string>{"/dev/sdx"});
        EXPECT_NE(run, 0U);
        EXPECT_TRUE(dialogs.shown.empty());
        const std::string said = ProbeVerdictText(Report(c.verdict)).English() +
                                 "\nThe system has not checked the volume.";
        ExpectReadable(*check, said);
        EXPECT_EQ(check->Warning().isVisible(), c.warned);
        if (c.warned) {
            EXPECT_EQ(check->Warning().text(), "Warning: do not record onto this card.");
            EXPECT_EQ(check->Warning().accessibleName(), check->Warning().text());
            EXPECT_TRUE(check->Verdict().accessibleDescription().startsWith("Warning: "));
        }
        EXPECT_TRUE(check->Progress().isHidden());
        EXPECT_TRUE(check->StartButton().isEnabled());
        EXPECT_FALSE(check->StopButton().isEnabled());
        EXPECT_EQ(Selected(), "/media/u/REC1/");
        dialog.reset();
    }
}

// Stop ends the probe, which puts the card back as it was; Escape during a check stops it too
// and closes the dialog once it has ended.
TEST_F(CheckTest, StopEndsTheCheck) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Stop");
        HoldTheCheck();
        Open();
        ui::CheckDialog* check = OpenCheck();
        ASSERT_NE(check, nullptr);
        check->StartButton().click();
        WaitForProgress(*check);
        EXPECT_TRUE(check->Checking());
        EXPECT_EQ(check->Progress().value(), 250);
        // The quick check says its time left too, to the eye and to a screen reader.
        EXPECT_TRUE(check->TimeLeft().isVisible());
        EXPECT_EQ(check->TimeLeft().text(), "About 3 min left");
        EXPECT_EQ(check->TimeLeft().accessibleName(), "About 3 min left");
        EXPECT_TRUE(check->StopButton().isEnabled());
        for (QWidget* control : std::initializer_list<QWidget*>{
                 &check->Quick(), &check->Full(), &check->StartButton(), &check->CloseButton()}) {
            EXPECT_FALSE(control->isEnabled()) << control->accessibleName().toStdString();
        }
        // A second Start, as an assistive tool could press it, starts nothing.
        check->StartButton().click();
        const QPointer<ui::CheckDialog> alive(check);
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(check, &key);
        } else {
            check->StopButton().click();
        }
        WaitForCheck(check);
        EXPECT_EQ(probed.size(), 1U);
        if (escape) {
            QElapsedTimer waited;
            waited.start();
            while (alive && alive->isVisible() && waited.elapsed() < 20000) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            EXPECT_TRUE(!alive || !alive->isVisible());
        } else {
            ASSERT_TRUE(alive);
            ExpectReadable(*check, ProbeVerdictText(Report(ProbeVerdict::Stopped)).English());
            EXPECT_TRUE(check->Warning().isHidden());
        }
        release.set_value();
        probed.clear();
        dialog.reset();
    }
}

// What stops a check, before it or from it, is said in a message naming why; no verdict is
// shown then.
TEST_F(CheckTest, RefusalsAreSaid) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool dialogOpens;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"card refused",
         [this] {
             findWholeCard = [](const std::string&, CardTask) -> WholeCard {
                 throw CardRefused("/dev/sda is not checked: it is a disk of the system's");
             };
         },
         false,
         "The card cannot be checked: /dev/sda is not checked: it is a disk of the system's"},
        {"refused when opened",
         [this] {
             failure =
                 std::make_exception_ptr(CardRefused("/dev/sdx is not checked: the card is busy"));
         },
         true, "/dev/sdx is not checked: the card is busy"},
        {"the card fails",
         [this] { failure = std::make_exception_ptr(IoError("/dev/sdx", "I/O error")); }, true,
         "REC was not checked: /dev/sdx: I/O error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failure = nullptr;
        findWholeCard = [](const std::string&, CardTask) { return kCheckedCard; };
        dialogs.shown.clear();
        c.arrange();
        Open();
        ui::CheckDialog* check = OpenCheck();
        ASSERT_EQ(check != nullptr, c.dialogOpens);
        if (check != nullptr) {
            check->StartButton().click();
            WaitForCheck(check);
            EXPECT_TRUE(check->Verdict().isHidden());
            EXPECT_TRUE(check->StartButton().isEnabled());
        }
        ASSERT_EQ(dialogs.shown.size(), 1U);
        EXPECT_EQ(dialogs.shown[0], c.said);
        dialog.reset();
    }
}

// The full check works on the card's file system where it is mounted: the bar says the phase
// and how far it has come, with the time left; at the end the verdict, the speeds and the
// speed class are shown and read (a genuine card's verdict names them itself).
TEST_F(CheckTest, FullCheckShowsProgressSpeedsAndVerdict) {
    struct Case {
        ProbeVerdict verdict;
        const char* after;  // what the dialog says after the verdict's words
    };
    const Case cases[] = {
        {ProbeVerdict::Counterfeit,
         "\nIt writes at 12.5 MB/s (V10 (U1, Class 10)) and reads at 40.0 MB/s."
         "\nA file of the check could not be removed."},
        {ProbeVerdict::Genuine, "\nA file of the check could not be removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VerdictName(c.verdict));
        std::promise<void> go;
        const std::shared_future<void> gone = go.get_future().share();
        std::vector<std::string> roots;
        FullCheckReport report;
        report.verdict = c.verdict;
        report.freeBytes = kCheckedCard.bytes;
        report.filledBytes = kCheckedCard.bytes;
        report.intactBytes = c.verdict == ProbeVerdict::Genuine ? kCheckedCard.bytes : 96ULL << 20;
        report.writeBytesPerSecond = 12.5e6;
        report.readBytesPerSecond = 40e6;
        report.notes = {Phrase::Verbatim("a file of the check could not be removed")};
        checkFolder = [&](const std::string& root, const FullCheckOptions& options,
                          const FullCheckProgress& progress) {
            roots.push_back(root);
            EXPECT_NE(options.run, 0U);
            FullCheckStatus status;
            status.totalBytes = 1000;
            status.doneBytes = 500;
            status.secondsLeft = 240;
            progress.advanced(status);
            gone.wait();
            return report;
        };
        Open();
        ui::CheckDialog* check = OpenCheck();
        ASSERT_NE(check, nullptr);
        check->Full().click();
        check->StartButton().click();
        WaitForProgress(*check);
        EXPECT_EQ(check->Progress().value(), 500);
        EXPECT_EQ(check->Progress().text(), "Writing 50%");
        EXPECT_EQ(check->Progress().accessibleName(), "Writing");
        EXPECT_TRUE(check->TimeLeft().isVisible());
        EXPECT_EQ(check->TimeLeft().text(), "About 4 min left");
        EXPECT_EQ(check->TimeLeft().accessibleName(), "About 4 min left");
        go.set_value();
        WaitForCheck(check);

        EXPECT_EQ(roots, std::vector<std::string>{"/media/u/REC/"});
        // The whole card is not reached for the full check.
        EXPECT_TRUE(probed.empty());
        EXPECT_TRUE(dialogs.shown.empty());
        ExpectReadable(*check, FullCheckVerdictText(report).English() + c.after);
        EXPECT_EQ(check->Warning().isVisible(), c.verdict != ProbeVerdict::Genuine);
        EXPECT_TRUE(check->TimeLeft().isHidden());
        dialog.reset();
    }
}

}  // namespace ostra::test
