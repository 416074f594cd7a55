#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabBar>
#include <QThread>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "dialogs/AboutDialogIds.h"
#include "dialogs/MainDialogIds.h"
#include "dialogs/ProfilePageIds.h"
#include "platform/DisplayText.h"
#include "platform/QtTranslations.h"
#include "platform/UserDialogs.h"
#include "profile/BuiltInProfiles.h"
#include "profile/ProfileConversion.h"
#include "support/FaultyFileSystem.h"
#include "support/Records.h"
#include "support/TempDir.h"
#include "support/ThisSystem.h"
#include "support/WriterFixture.h"
#include "system/IoError.h"
#include "ui/MainDialog.h"
#include "ui/ProfilePage.h"

namespace ostra::test {

// Answers every question from a script and records what was shown, in order.
class ScriptedDialogs : public UserDialogs {
  public:
    void Show(const std::string& text) override {
        shown.push_back(text);
        ++shownCount;
        if (onShow) {
            onShow(text);
        }
    }
    // Recorded as the core sees it, and as the message box shows it.
    void ShowWithPath(const std::string& text, const std::string& path) override {
        displayed.push_back(ToDisplayWithPath(text, path));
        Show(text + path);
    }
    // The reason as the message box says it: in the user's language.
    void ShowWithPathAndReason(const std::string& text, const std::string& path,
                               const Phrase& reason) override {
        ShowWithPath(text, path + "\n" + InUserLanguage(reason));
    }
    bool AskYesNo(const std::string& text) override {
        asked.push_back(text);
        return yes;
    }
    std::optional<std::string> AskSavePath(const std::string& initialName) override {
        fileDialogs.push_back("save " + initialName);
        return savePath;
    }
    std::optional<std::string> AskOpenPath(const std::string& initialName) override {
        fileDialogs.push_back("open " + initialName);
        return openPath;
    }
    std::vector<std::string> shown;
    std::atomic<std::size_t> shownCount{0};  // read by the threads that eject cards
    std::vector<QString> displayed;
    std::vector<std::string> asked;
    std::vector<std::string> fileDialogs;
    bool yes = true;
    std::optional<std::string> savePath;
    std::optional<std::string> openPath;
    std::function<void(const std::string&)> onShow;
};

// A drive as the discovery reports it.
inline Drive Card(std::string root, std::string label = {}, std::uint64_t bytes = 0) {
    return Drive{std::move(root), std::move(label), bytes};
}

// A device-form image of eight page-made records, as a saved profile file holds them.
inline std::vector<std::uint8_t> ProfileFileBytes() {
    return ImageWithRecords(DevicePageRecords(), 12);
}

// The clock the image holds: hours, minutes, seconds, then year, month and day.
inline std::vector<int> ImageClock(const std::string& path) {
    const std::vector<std::uint8_t> image = ReadBytes(path);
    if (image.size() < 11 * kSectorSize) {
        return {};
    }
    const std::uint8_t* at = image.data() + 10 * kSectorSize + 28;
    return {at[1], at[2], at[3], at[5], at[6], at[7]};
}

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(startup.File("SecProfile.bin"), SystemFileBytes(0x10));
        WriteBytes(startup.File("SecFlow.bin"), SystemFileBytes(0x20));
        WriteBytes(startup.File("SecVideo.bin"), SystemFileBytes(0x30));
    }
    ui::MainDialog& Open(const std::string& startupDir = {}) {
        ui::MainDialogServices services;
        services.dialogs = &dialogs;
        services.files = &files;
        services.findDrives = [this] { return drives; };
        // Like the real disk service, the unmount fails while this process holds the card.
        services.eject = [this](const std::string& root) {
            if (beforeEject) {
                beforeEject(root);
            }
            // A run of many cards ejects each card on the card's own thread, several at once.
            const std::lock_guard<std::mutex> one(ejecting);
            ejected.push_back(root);
            shownWhenEjected = dialogs.shownCount;
            if (HoldsAnythingUnder(root)) {
                return EjectOutcome::Failed("Error unmounting /dev/sdb1: target is busy",
                                            EjectFailure::Busy);
            }
            return ejectOutcome;
        };
        services.startupDir = startupDir.empty() ? startup.File("") : startupDir;
        services.now = [this] { return now; };
        // No test reaches a real card whole: a test that formats gives its own stand-ins.
        services.findWholeCard =
            findWholeCard ? findWholeCard : [](const std::string& card, CardTask) -> WholeCard {
            throw CardRefused(card + " is no card here");
        };
        services.formatWholeCard = formatWholeCard;
        services.probeWholeCard = probeWholeCard;
        if (!services.probeWholeCard) {
            services.probeWholeCard = [](const WholeCard& card, const ProbeOptions&,
                                         const ProbeProgress&) -> WholeCardProbed {
                throw CardRefused(card.device + " is no card here");
            };
        }
        services.checkFolder = checkFolder;
        if (!services.checkFolder) {
            services.checkFolder = [](const std::string& root, const FullCheckOptions&,
                                      const FullCheckProgress&) -> FullCheckReport {
                throw IoError(root, "no card here");
            };
        }
        if (!services.formatWholeCard) {
            services.formatWholeCard = [](const WholeCard& card, const FormatOptions&,
                                          const FormatProgress&) -> WholeCardFormatted {
                throw CardRefused(card.device + " is no card here");
            };
        }
        dialog = std::make_unique<ui::MainDialog>(services);
        return *dialog;
    }
    ui::TemplateWidgets& Main() { return dialog->Controls(); }
    ui::TemplateWidgets& Page() { return dialog->Page().Controls(); }
    QSlider* Slider(int id) { return Page().Get<QSlider>(id); }
    QTabBar& Tabs() { return dialog->Tabs(); }
    QString PageText(int id) { return Page().Text(id); }
    // The user clicks the control; a write it starts is waited for, its messages included.
    void Click(ui::TemplateWidgets& controls, int id) {
        controls.Get<QAbstractButton>(id)->click();
        WaitForWrite();
    }
    void WaitForWrite() {
        while (dialog && dialog->Writing()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    // The user opens the drive list (and closes it again).
    void OpenDriveList() {
        auto* list = Main().Get<QComboBox>(main_dialog::kDriveList);
        list->showPopup();
        list->hidePopup();
    }

    TempDir startup;
    TempDir card;
    ScriptedDialogs dialogs;
    FaultyFileSystem files;
    std::vector<Drive> drives;
    std::mutex ejecting;
    std::vector<std::string> ejected;                     // the roots the window asked to eject
    std::function<void(const std::string&)> beforeEject;  // runs first, on the eject's thread
    std::size_t shownWhenEjected = 0;  // how many messages the user had seen by then
    EjectOutcome ejectOutcome = EjectOutcome::Done();
    ClockFields now{2026, 12, 17, 10, 0, 0};  // the computer's clock, as the window reads it
    std::function<WholeCard(const std::string&, CardTask)> findWholeCard;  // empty: refuses all
    ui::WholeCardFormatter formatWholeCard;  // empty: refuses every card
    ui::WholeCardProber probeWholeCard;      // empty: refuses every card
    ui::FolderChecker checkFolder;           // empty: fails on every card
    std::unique_ptr<ui::MainDialog> dialog;
};

}  // namespace ostra::test
