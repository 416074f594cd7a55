#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "card/CardLog.h"
#include "system/CardEject.h"
#include "ui/CardRunDialog.h"
#include "ui/UiFixture.h"

namespace ostra::test {

namespace {

using namespace main_dialog;

std::string Text(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

Drive CardAt(const TempDir& dir, const std::string& id) {
    Drive drive = Card(dir.File(""), "REC", 2ULL << 30);
    drive.volumeId = id;
    return drive;
}

}  // namespace

class CardRunTest : public UiTest {
  protected:
    ui::CardRunDialog* OpenRun() {
        dialog->OpenCardRun();
        return dialog->findChild<ui::CardRunDialog*>();
    }
    // The cards put in now; waits (boundedly) until every card's work has ended.
    void PutIn(ui::CardRunDialog& run, std::vector<Drive> now) {
        drives = std::move(now);
        run.LookForCards();
        QElapsedTimer waited;
        waited.start();
        auto busy = [&run] {
            for (int i = 0; i < run.Rows().topLevelItemCount(); ++i) {
                const QString state = run.Rows().topLevelItem(i)->text(3);
                if (state.startsWith("checking") || state.startsWith("formatting") ||
                    state.startsWith("writing") || state.startsWith("verifying") ||
                    state.endsWith("ejecting")) {
                    return true;
                }
            }
            return false;
        };
        while (busy() && waited.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_FALSE(busy()) << "the cards' work did not end";
    }
    std::vector<std::string> States(ui::CardRunDialog& run) {
        std::vector<std::string> states;
        for (int i = 0; i < run.Rows().topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = run.Rows().topLevelItem(i);
            states.push_back(row->text(2).toStdString() + " " + row->text(3).toStdString());
        }
        return states;
    }
};

// A run refuses to start without its inputs, with the message a write would give.
TEST_F(CardRunTest, InputsAreCheckedBeforeTheDialogOpens) {
    Open();
    Click(Main(), kIncludeFirmware);
    EXPECT_EQ(OpenRun(), nullptr);
    EXPECT_EQ(dialogs.shown,
              std::vector<std::string>{"Error load system file " + startup.File("v.txt")});
}

// Cards put in after the start are written, each with the clock of its write, read back and
// ejected; one that was there before is left alone; one written earlier is only ejected; one
// that cannot be written fails and the run goes on; the target ends the run with a message
// that names the log.
TEST_F(CardRunTest, WritesEveryCardPutIn) {
    TempDir old, a, b, c;
    const Drive oldCard = CardAt(old, "OLD0-0001");
    drives = {oldCard};
    Open();
    ui::CardRunDialog* run = OpenRun();
    ASSERT_NE(run, nullptr);
    const std::string log = startup.File("cards.csv");
    run->LogPath().setText(QString::fromStdString(log));
    run->Target().setValue(3);
    run->StartStop().click();
    EXPECT_EQ(dialogs.asked,
              std::vector<std::string>{"Device must be formatted !!! \n Continue? "});
    ASSERT_TRUE(run->Running());

    now = {2026, 12, 17, 11, 0, 0};
    PutIn(*run, {oldCard, CardAt(a, "AAAA-0001"), CardAt(b, "BBBB-0002")});
    EXPECT_EQ(run->Count().text(), "2 written of 3, 0 failed");
    PutIn(*run, {oldCard, CardAt(b, "BBBB-0002")});
    std::filesystem::remove(a.File("record.bin"));
    Drive gone = Card(a.File("no-such-folder/"));
    PutIn(*run, {oldCard, CardAt(b, "BBBB-0002"), CardAt(a, "AAAA-0001"), gone});
    EXPECT_FALSE(std::filesystem::exists(a.File("record.bin")));
    now = {2026, 12, 17, 11, 7, 30};
    PutIn(*run, {oldCard, CardAt(b, "BBBB-0002"), CardAt(c, "CCCC-0003")});

    EXPECT_FALSE(run->Running());
    EXPECT_EQ(States(*run),
              (std::vector<std::string>{
                  a.File("") + " done, ejected",
                  b.File("") + " done, ejected",
                  a.File("") + " already written, ejected",
                  gone.root + " failed: Can not create file " + gone.root + "record.bin; ejected",
                  c.File("") + " done, ejected",
              }));
    EXPECT_EQ(run->Count().text(), "3 written of 3, 1 failed, 1 skipped");
    EXPECT_EQ(run->Count().accessibleName(), run->Count().text());
    EXPECT_EQ(dialogs.shown.back(), "3 written of 3, 1 failed, 1 skipped. The log is " + log);
    EXPECT_FALSE(std::filesystem::exists(old.File("record.bin")));
    EXPECT_EQ(ImageClock(b.File("record.bin")), (std::vector<int>{11, 0, 0, 26, 12, 17}));
    EXPECT_EQ(ImageClock(c.File("record.bin")), (std::vector<int>{11, 7, 30, 26, 12, 17}));
    // Cards written together end in either order.
    std::sort(ejected.begin(), ejected.end());
    std::vector<std::string> expected{a.File(""), b.File(""), a.File(""), gone.root, c.File("")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ejected, expected);

    const std::string logged = Text(log);
    EXPECT_EQ(logged.rfind("\xEF\xBB\xBF" + CardLogHeader(), 0), 0U);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 6);
    EXPECT_NE(logged.find(",CCCC-0003,2147483648," + c.File("") + ","), std::string::npos);
    run->reject();
}

// "Format each card first": a card put in is formatted, then written where the system mounted
// it again, in one row and one log row; the card come back is no card put in.
TEST_F(CardRunTest, FormatsEachCardFirst) {
    TempDir a, b;
    std::atomic<std::uint32_t> serial{0};
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> found;  // read once the card's thread has ended
    findWholeCard = [&found](const std::string& root, CardTask task) {
        EXPECT_EQ(task, CardTask::Format);
        found.push_back(root);
        return WholeCard{"/dev/sdx", "REC", 2ULL << 30, 512, "", CardTask::Format};
    };
    formatWholeCard = [&](const WholeCard&, const FormatOptions& options, const FormatProgress&) {
        serial = options.serial;
        released.wait();
        WholeCardFormatted done;
        done.outcome.plan.kind = FileSystemKind::Fat32;
        done.returned.mountPoint = WithoutSeparator(b.File(""));
        return done;
    };
    Open();
    ui::CardRunDialog* run = OpenRun();
    ASSERT_NE(run, nullptr);
    const std::string log = startup.File("cards.csv");
    run->LogPath().setText(QString::fromStdString(log));
    EXPECT_TRUE(run->FormatFirst().isEnabled());
    EXPECT_FALSE(run->FormatFirst().accessibleName().isEmpty());
    run->FormatFirst().setChecked(true);
    run->StartStop().click();
    ASSERT_TRUE(run->Running());
    EXPECT_FALSE(run->FormatFirst().isEnabled());

    drives = {CardAt(a, "AAAA-0001")};
    run->LookForCards();
    EXPECT_EQ(States(*run), std::vector<std::string>{a.File("") + " formatting"});
    QElapsedTimer waited;
    waited.start();
    while (serial == 0 && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The system mounts the new volume before the card's write: the run knows it.
    drives = {CardAt(b, VolumeIdText(serial))};
    run->LookForCards();
    EXPECT_EQ(run->Rows().topLevelItemCount(), 1);
    release.set_value();
    PutIn(*run, drives);

    EXPECT_EQ(found, std::vector<std::string>{a.File("")});
    EXPECT_EQ(States(*run), std::vector<std::string>{b.File("") + " done, ejected"});
    EXPECT_EQ(run->Count().text(), "1 written, 0 failed");
    EXPECT_TRUE(std::filesystem::exists(b.File("record.bin")));
    EXPECT_FALSE(std::filesystem::exists(a.File("record.bin")));
    EXPECT_EQ(ejected, std::vector<std::string>{b.File("")});
    EXPECT_NE(Text(log).find("formatted FAT32"), std::string::npos);
    run->reject();
}

// "Check each card first (quick)": a genuine card is written where the system mounted it again
// (its return is no card put in); one that is not is never written, its row and its log row
// saying why in the verdict's words, and it is ejected as a failed card is.
TEST_F(CardRunTest, ChecksEachCardFirst) {
    TempDir good, fake;
    std::mutex probing;
    std::vector<std::string> found;  // read once the cards' threads have ended
    findWholeCard = [&](const std::string& root, CardTask task) {
        EXPECT_EQ(task, CardTask::Check);
        const std::lock_guard<std::mutex> one(probing);
        found.push_back(root);
        return WholeCard{root == fake.File("") ? "/dev/sdy" : "/dev/sdx",
                         "REC",
                         2ULL << 30,
                         512,
                         "",
                         CardTask::Check};
    };
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> probed{0};
    probeWholeCard = [&](const WholeCard& card, const ProbeOptions& options, const ProbeProgress&) {
        EXPECT_NE(options.run, 0U);
        ++probed;
        released.wait();
        WholeCardProbed done;
        done.report.announcedBytes = card.bytes;
        const bool counterfeit = card.device == "/dev/sdy";
        if (counterfeit) {
            done.report.verdict = ProbeVerdict::Counterfeit;
            done.report.failure = CardFailure::Lost;
            done.report.usableBytes = 96ULL << 20;
            done.report.firstBadOffset = 96ULL << 20;
        }
        done.returned.mountPoint = WithoutSeparator((counterfeit ? fake : good).File(""));
        return done;
    };
    Open();
    ui::CardRunDialog* run = OpenRun();
    ASSERT_NE(run, nullptr);
    const std::string log = startup.File("cards.csv");
    run->LogPath().setText(QString::fromStdString(log));
    EXPECT_TRUE(run->CheckFirst().isEnabled());
    EXPECT_FALSE(run->CheckFirst().isChecked());
    EXPECT_EQ(run->CheckFirst().accessibleName(), "Check each card first (quick)");
    run->CheckFirst().setChecked(true);
    run->StartStop().click();
    ASSERT_TRUE(run->Running());
    EXPECT_FALSE(run->CheckFirst().isEnabled());

    const std::vector<Drive> cards = {CardAt(good, "AAAA-0001"), CardAt(fake, "FFFF-0002")};
    drives = cards;
    run->LookForCards();
    EXPECT_EQ(States(*run),
              (std::vector<std::string>{good.File("") + " checking", fake.File("") + " checking"}));
    QElapsedTimer waited;
    waited.start();
    while (probed < 2 && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The probe has the cards unmounted, and the system mounts them again as they were.
    drives = {};
    run->LookForCards();
    drives = cards;
    run->LookForCards();
    EXPECT_EQ(run->Rows().topLevelItemCount(), 2);
    release.set_value();
    PutIn(*run, drives);

    std::sort(found.begin(), found.end());
    std::vector<std::string> roots{good.File(""), fake.File("")};
    std::sort(roots.begin(), roots.end());
    EXPECT_EQ(found, roots);
    const std::string verdict =
        "This card stores only 96.0 MB of the 2.0 GB it claims. Recordings past that are lost. "
        "Do not use it.";
    EXPECT_EQ(States(*run), (std::vector<std::string>{
                                good.File("") + " done, ejected",
                                fake.File("") + " failed: not written: " + verdict + "; ejected"}));
    EXPECT_EQ(run->Count().text(), "1 written, 1 failed");
    EXPECT_TRUE(std::filesystem::exists(good.File("record.bin")));
    EXPECT_FALSE(std::filesystem::exists(fake.File("record.bin")));
    std::sort(ejected.begin(), ejected.end());
    EXPECT_EQ(ejected, roots);
    const std::string logged = Text(log);
    EXPECT_NE(logged.find(",failed,not written: " + verdict + ",ejected"), std::string::npos)
        << logged;
    EXPECT_NE(logged.find(",written,checked: genuine,ejected"), std::string::npos) << logged;
    run->reject();
}

// A card's row says how far its write has come, then its read-back, each from 0 to 100%,
// always forward, and then how it ended.
TEST_F(CardRunTest, EachRowSaysHowFarItsCardHasCome) {
    TempDir a;
    Open();
    ui::CardRunDialog* run = OpenRun();
    ASSERT_NE(run, nullptr);
    run->LogPath().setText(QString::fromStdString(startup.File("cards.csv")));
    run->StartStop().click();
    std::vector<QString> states;
    QObject::connect(&run->Rows(), &QTreeWidget::itemChanged,
                     [&states](QTreeWidgetItem* row, int column) {
                         if (column == 3 && (states.empty() || states.back() != row->text(3))) {
                             states.push_back(row->text(3));
                         }
                     });
    PutIn(*run, {CardAt(a, "AAAA-0001")});
    ASSERT_GE(states.size(), 4U);
    EXPECT_EQ(states.back(), "done, ejected");
    EXPECT_EQ(states[states.size() - 2], "verifying 100%");
    int writing = -1;
    int verifying = -1;
    for (std::size_t i = 0; i + 1 < states.size(); ++i) {
        const QString& state = states[i];
        if (state == "writing") {
            continue;  // its first state, before any of it is written
        }
        const bool isWriting = state.startsWith("writing ");
        ASSERT_TRUE(isWriting || state.startsWith("verifying ")) << state.toStdString();
        const int percent = state.section(' ', 1).chopped(1).toInt();
        int& last = isWriting ? writing : verifying;
        EXPECT_TRUE(percent >= 0 && percent <= (isWriting ? 99 : 100) && percent > last &&
                    (isWriting ? verifying < 0 : true))
            << state.toStdString();
        last = percent;
    }
    EXPECT_GE(writing, 0);
    run->reject();
}

// A log that cannot be opened keeps the run from starting; one that can no longer be added to
// ends it once the cards on their way are done, as provision's does: no card is written that
// the log does not tell of.
TEST_F(CardRunTest, AnUnwritableLogEndsTheRun) {
    TempDir a, b, c;
    Open();
    ui::CardRunDialog* run = OpenRun();
    ASSERT_NE(run, nullptr);
    // One that cannot be opened at the start: the run does not begin.
    const std::string nowhere = startup.File("no/such/cards.csv");
    run->LogPath().setText(QString::fromStdString(nowhere));
    run->StartStop().click();
    EXPECT_FALSE(run->Running());
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0].rfind("The log cannot be written: " + nowhere, 0), 0U)
        << dialogs.shown[0];
    dialogs.shown.clear();

    const std::string log = startup.File("cards.csv");
    run->LogPath().setText(QString::fromStdString(log));
    run->StartStop().click();
    ASSERT_TRUE(run->Running());
    PutIn(*run, {CardAt(a, "AAAA-0001")});
    // A folder where the log was: it cannot be opened to add to.
    std::filesystem::remove(log);
    std::filesystem::create_directory(log);
    PutIn(*run, {CardAt(a, "AAAA-0001"), CardAt(b, "BBBB-0002")});
    PutIn(*run, {CardAt(a, "AAAA-0001"), CardAt(b, "BBBB-0002"), CardAt(c, "CCCC-0003")});
    EXPECT_FALSE(run->Running());
    EXPECT_TRUE(std::filesystem::exists(b.File("record.bin")));
    EXPECT_FALSE(std::filesystem::exists(c.File("record.bin")));
    EXPECT_EQ(run->Rows().topLevelItemCount(), 2);
    ASSERT_EQ(dialogs.shown.size(), 2U);
    EXPECT_EQ(dialogs.shown[0].rfind("The log cannot be written: " + log, 0), 0U)
        << dialogs.shown[0];
    EXPECT_EQ(dialogs.shown[1], "2 written, 0 failed. The log is " + log);
    run->reject();
}

// A row that cannot be added whole (the disk fills up in the middle of it) ends the run with a
// message that names the log, and the log holds the rows before it and no part of it.
TEST_F(CardRunTest, ARowTheLogCannotTakeEndsTheRunAndLeavesNoPartOfIt) {
    TempDir a;
    Open();
    ui::CardRunDialog* run = OpenRun();
    ASSERT_NE(run, nullptr);
    const std::string log = startup.File("cards.csv");
    run->LogPath().setText(QString::fromStdString(log));
    run->StartStop().click();
    ASSERT_TRUE(run->Running());
    PutIn(*run, {CardAt(a, "AAAA-0001")});
    const std::string before = Text(log);
    ASSERT_NE(before.find(",AAAA-0001,"), std::string::npos);
    PutIn(*run, {});
    // Put back, the card is only ejected: the next write is its row.
    files.failWriteNumber = files.writes + 1;
    PutIn(*run, {CardAt(a, "AAAA-0001")});
    EXPECT_FALSE(run->Running());
    EXPECT_EQ(Text(log), before);
    ASSERT_EQ(dialogs.shown.size(), 2U);
    EXPECT_EQ(dialogs.shown[0], "The log cannot be written: " + log + ": No space left on device");
    EXPECT_EQ(dialogs.shown[1], "1 written, 0 failed, 1 skipped. The log is " + log);
    run->reject();
}

}  // namespace ostra::test
