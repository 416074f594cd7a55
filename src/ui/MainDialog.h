#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/CardWrite.h"
#include "config/MessageTexts.h"
#include "config/TextTarget.h"
#include "image/CardWriter.h"
#include "platform/UserDialogs.h"
#include "profile/ProfileRecord.h"
#include "system/FileSystem.h"
#include "system/MountTable.h"
#include "system/RemovableDrives.h"
#include "system/WholeCard.h"
#include "ui/CheckDialog.h"
#include "ui/FormatDialog.h"
#include "ui/TemplateWidgets.h"

class QTabBar;
class QThread;

namespace ostra::ui {

class AboutDialog;
class ProfilePage;

// What the main window needs from the system; tests put scripted stand-ins here.
struct MainDialogServices {
    UserDialogs* dialogs = nullptr;                  // nullptr: real message boxes and file dialogs
    std::function<std::vector<Drive>()> findDrives;  // empty: the system's removable drives
    FileSystem* files = nullptr;                     // nullptr: the native file system
    std::string startupDir;                          // empty: the working directory at start
    const char* mountTable = kMountTable;            // watched for cards coming and going
    CardEjector eject;                               // empty: the system's eject
    std::function<ClockFields()> now;                // empty: the computer's clock, in local time
    std::string logFolder;                           // empty: the per-user folder, for a run's log
    // The card picked, reached whole for a task; empty: the system's.
    std::function<WholeCard(const std::string&, CardTask)> findWholeCard;
    WholeCardFormatter formatWholeCard;  // empty: the real format
    WholeCardProber probeWholeCard;      // empty: the real quick check
    FolderChecker checkFolder;           // empty: the real full check
};

// The main window (template 102): owns the profile table, the texts and settings from
// config.ini, the start-up directory and the one profile page, and runs every command. Its
// public face is what callers and tests read; the commands run from its buttons.
class MainDialog : public QDialog {
    Q_OBJECT

  public:
    explicit MainDialog(MainDialogServices services = {}, QWidget* parent = nullptr);
    ~MainDialog() override;

    const ProfileTable& Table() const { return table_; }  // slot = tab index, editing form
    const InterfaceSettings& Settings() const { return settings_; }
    const std::string& StartupDir() const { return startupDir_; }
    // The About entry (command 16); none exists while AboutMenuText is empty.
    bool HasAboutEntry() const { return aboutEntry_; }
    std::unique_ptr<AboutDialog> MakeAboutDialog();

    // The clock fields show the computer's clock, second by second, until the user changes one
    // of them; then they keep the user's value until ClockToNow.
    bool ClockFollowsComputer() const { return clockFollows_; }
    // Puts the clock fields back on the computer's clock (the "now" command).
    void ClockToNow();
    // One second of the clock: the fields take the computer's time while they follow it.
    void ClockTick();
    // "Write every card put in": checks the inputs once, then opens the run's dialog
    // (a CardRunDialog child of the window, modal to it).
    void OpenCardRun();
    // "Format card": the card picked in the drive list, in a FormatDialog child of the window
    // (modal to it); the list follows the card to where the system mounts it again.
    void OpenFormat();
    // "Check card": the card picked in the drive list, in a CheckDialog child of the window
    // (modal to it); the list follows the card to where the system mounts it again.
    void OpenCheck();
    // A write (with its read-back, its eject and its messages) is under way: the commands are
    // off, and a close waits for its end.
    bool Writing() const { return writer_ != nullptr; }

    TemplateWidgets& Controls() { return *controls_; }
    ProfilePage& Page() { return *page_; }
    QTabBar& Tabs() { return *tabBar_; }

  protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

  private slots:
    void OnInitCard();
    void OnSaveProfiles();
    void OnLoadProfiles();
    void OnResetProfiles();
    void OnSignButton();
    void OnTabSelChange(int index);
    // Fills the drive list anew, keeping the selected drive when it is still there.
    void RefreshDriveList();
    void OpenAbout();
    void ShowContextMenu(const QPoint& at);
    void OnClockEdited();

  private:
    bool OnInitDialog();
    // Starts writing the card image or a profile file on a thread of its own, a card's eject
    // after it; WriteEnded shows what they have to say. The window stays painted meanwhile.
    void StartWrite(const std::string& path, bool ForCard);
    struct WriteEnd;
    void WriteEnded(const WriteEnd& end, bool ForCard);
    // Stores the page into the table slot of the selected tab.
    void StoreCurrentPage();
    // The page stored, the controls exchanged: what a write is asked to do.
    WriteRequest MakeWriteRequest(const std::string& path, bool ForCard);
    bool LoadProfileImage(const std::string& path, unsigned first, unsigned last);
    // A profile set in text form: loaded whole, or refused with where and why.
    bool LoadProfileSet(const std::string& path);
    // The table as a profile set in text form, the tab texts its names.
    void SaveProfileSet(const std::string& path);
    bool ApplyTextOverrides(const std::string& path, bool AllSections);
    void FillDriveList(const std::vector<Drive>& drives);
    // The root of the card picked in the drive list; nothing when none is.
    std::optional<std::string> PickedCard();
    // The card reached whole for task, or a message naming why not.
    std::optional<WholeCard> FindPickedCard(const std::string& root, CardTask task);
    // The list read anew after a format or a check, the card selected where the system mounted
    // it again.
    void SelectReturnedCard(const QString& mountPoint);
    bool DriveListHolds(const std::vector<Drive>& drives);
    int CurrentTab() const;
    // The commands (and the tabs and page) are off while a write runs, so that nothing, not
    // even an assistive tool, starts a second operation inside it.
    void SetCommandsEnabled(bool enabled);
    // Shows how far a long write has come.
    void ShowProgress(std::uint64_t done, std::uint64_t total);
    void ShowFailure(const IoError& error);
    // Runs a command step; an I/O error ends it with a message naming the file and the reason.
    bool Guarded(const std::function<bool()>& step);

    ProfileTable table_;
    InterfaceSettings settings_;
    std::string startupDir_;
    bool correctionPlus_ = true;

    MainDialogServices services_;
    std::unique_ptr<UserDialogs> ownDialogs_;
    std::unique_ptr<FileSystem> ownFiles_;
    std::unique_ptr<TemplateWidgets> controls_;
    QTabBar* tabBar_ = nullptr;
    ProfilePage* page_ = nullptr;
    int currentTab_ = 0;
    bool aboutEntry_ = false;
    std::unique_ptr<QThread> writer_;  // the write under way, until its messages are shown
    std::string writingTo_;            // the root of the card being written
    QElapsedTimer writeClock_;
    // Set when the window opens and at the start of every write, cleared by a request to close
    // it: a write that ends with it cleared shows no success message, and the window closes.
    bool closeNotRequested_ = true;
    bool clockFollows_ = true;
    bool settingClock_ = false;
};

}  // namespace ostra::ui
