#include "ui/MainDialog.h"

#include <algorithm>
#include <exception>
#include <memory>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>

#include "card/OffsetPattern.h"
#include "config/TextOverrides.h"
#include "dialogs/MainDialogIds.h"
#include "image/ProfileImageLoader.h"
#include "image/ProfileSetFile.h"
#include "platform/DisplayText.h"
#include "platform/MountWatcher.h"
#include "platform/QtTranslations.h"
#include "profile/ProfileFields.h"
#include "system/IoError.h"
#include "system/LocalClock.h"
#include "system/NativeFileSystem.h"
#include "system/RemovableDrives.h"
#include "system/StartupFolder.h"
#include "ui/AboutDialog.h"
#include "ui/AppIcon.h"
#include "ui/CardRunDialog.h"
#include "ui/ClockField.h"
#include "ui/DropDownList.h"
#include "ui/HeardTabs.h"
#include "ui/HeardToggle.h"
#include "ui/ProfilePage.h"
#include "ui/SystemMenu.h"
#include "ui/WorkerThread.h"

namespace ostra::ui {

namespace {

using namespace main_dialog;
constexpr const char* kEmptyDriveList = "Empty";
// The window's menu beside About: the run of many cards, and the clock back on the computer's.
// Translated where they are shown: the translation is loaded after these are made.
constexpr const char* kCardRunText =
    QT_TRANSLATE_NOOP("ostra::ui::MainDialog", "Write every card put in\u2026");
constexpr const char* kClockNowText =
    QT_TRANSLATE_NOOP("ostra::ui::MainDialog", "Set the clock to now");
constexpr const char* kFormatText = QT_TRANSLATE_NOOP("ostra::ui::MainDialog", "Format card\u2026");
constexpr const char* kCheckText = QT_TRANSLATE_NOOP("ostra::ui::MainDialog", "Check card\u2026");
const QKeySequence kCardRunKey(Qt::CTRL | Qt::Key_E);
const QKeySequence kClockNowKey(Qt::CTRL | Qt::Key_T);
// The file dialogs' filter for a profile set in text form.
constexpr const char* kProfileSetFilter =
    QT_TRANSLATE_NOOP("ostra::ui::MainDialog", "Profile set (*.json)");
// Where the profile page lies in the tab control: below the tab row, inside its frame.
constexpr QPoint kPageOffset(10, 30);

// Where config.ini's texts go in the window: its caption, the controls of both templates, the
// tab texts and the profile names. The tabs and the page are there once the window is built.
class WindowTexts : public TextTarget {
  public:
    WindowTexts(QWidget& window, TemplateWidgets& controls, ProfilePage* page, QTabBar* tabs)
        : window_(window), controls_(controls), page_(page), tabs_(tabs) {}

    void SetCaption(const std::string& text) override { window_.setWindowTitle(ToDisplay(text)); }
    void SetControlText(Dialog dialog, int id, const std::string& text) override {
        if (dialog == Dialog::Main) {
            controls_.SetText(id, text);
        } else if (page_ != nullptr) {
            page_->Controls().SetText(id, text);
        }
    }
    void SetTabText(int index, const std::string& text) override {
        if (tabs_ != nullptr) {
            tabs_->setTabText(index, ToDisplay(text));
        }
    }
    void SetProfileName(int index, const std::string& text) override {
        if (page_ != nullptr) {
            page_->ProfileNames[static_cast<std::size_t>(index)] = text;
        }
    }

  private:
    QWidget& window_;
    TemplateWidgets& controls_;
    ProfilePage* page_;
    QTabBar* tabs_;
};

}  // namespace

MainDialog::MainDialog(MainDialogServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    if (services_.dialogs == nullptr) {
        ownDialogs_ = std::make_unique<QtUserDialogs>(this);
        services_.dialogs = ownDialogs_.get();
    }
    if (services_.files == nullptr) {
        ownFiles_ = std::make_unique<NativeFileSystem>();
        services_.files = ownFiles_.get();
    }
    if (!services_.findDrives) {
        services_.findDrives = [] { return FindRemovableDrives(); };
    }
    if (!services_.eject) {
        services_.eject = [](const std::string& root) { return EjectCard(root); };
    }
    if (!services_.now) {
        services_.now = [] { return ClockFieldsOf(LocalTimeNow()); };
    }
    if (!services_.findWholeCard) {
        services_.findWholeCard = [](const std::string& card, CardTask task) {
            return FindWholeCard(card, task);
        };
    }
    if (!services_.formatWholeCard) {
        services_.formatWholeCard = [](const WholeCard& card, const FormatOptions& options,
                                       const FormatProgress& progress) {
            return FormatWholeCard(card, options, progress);
        };
    }
    if (!services_.probeWholeCard) {
        services_.probeWholeCard = [](const WholeCard& card, const ProbeOptions& options,
                                      const ProbeProgress& progress) {
            return ProbeWholeCard(card, options, progress);
        };
    }
    if (!services_.checkFolder) {
        services_.checkFolder = [](const std::string& root, FullCheckOptions options,
                                   const FullCheckProgress& progress) {
            // What the system still caches of the card is dropped before the read-back.
            options.dropCardCache = [root] { return DropCardCache(root); };
            return FullCheckFolder(SystemFiles(), root, options, progress);
        };
    }
    // Taken once: later file dialogs and writes do not move it.
    startupDir_ = services_.startupDir.empty()
                      ? ChooseStartupFolder(std::nullopt).value_or(std::string())
                      : services_.startupDir;

    controls_ = std::make_unique<TemplateWidgets>(MainDialogTemplate(), this);
    setFixedSize(controls_->DialogSize());
    setWindowTitle(QString::fromUtf8(MainDialogTemplate().caption));
    Controls().Get<QLineEdit>(kCorrection)->setText(QStringLiteral("0"));

    connect(Controls().Get<QPushButton>(kInitCard), &QPushButton::clicked, this,
            &MainDialog::OnInitCard);
    connect(Controls().Get<QPushButton>(kSaveProfiles), &QPushButton::clicked, this,
            &MainDialog::OnSaveProfiles);
    connect(Controls().Get<QPushButton>(kLoadProfiles), &QPushButton::clicked, this,
            &MainDialog::OnLoadProfiles);
    connect(Controls().Get<QPushButton>(kResetProfiles), &QPushButton::clicked, this,
            &MainDialog::OnResetProfiles);
    connect(Controls().Get<QPushButton>(kSign), &QPushButton::clicked, this,
            &MainDialog::OnSignButton);
    connect(Controls().Get<DropDownList>(kDriveList), &DropDownList::aboutToShowPopup, this,
            &MainDialog::RefreshDriveList);
    if (!kHasSystemMenu) {
        // No system menu to extend: the same entries on a right-click, and About on F1.
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, &MainDialog::ShowContextMenu);
        // The drive list is where a card is picked to be formatted: its field is no text to
        // edit, so its menu is the window's, not the field's Cut and Paste.
        auto* drives = Controls().Get<QComboBox>(kDriveList);
        drives->setContextMenuPolicy(Qt::NoContextMenu);
        drives->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
        // Shift+F10 opens it too, as the Menu key does, for keyboards without one: at the
        // control that has the focus.
        connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this), &QShortcut::activated,
                this, [this] {
                    QWidget* at = focusWidget() != nullptr ? focusWidget() : this;
                    ShowContextMenu(at->mapTo(this, at->rect().center()));
                });
        auto* about = new QShortcut(QKeySequence::HelpContents, this);
        connect(about, &QShortcut::activated, this, [this] {
            if (aboutEntry_) {
                OpenAbout();
            }
        });
    }
    AddToSystemMenu(this, {{kCardRunCommand, tr(kCardRunText)},
                           {kFormatCommand, tr(kFormatText)},
                           {kCheckCommand, tr(kCheckText)},
                           {kClockNowCommand, tr(kClockNowText)}});
    connect(new QShortcut(kCardRunKey, this), &QShortcut::activated, this,
            &MainDialog::OpenCardRun);
    connect(new QShortcut(kClockNowKey, this), &QShortcut::activated, this,
            &MainDialog::ClockToNow);

    // The clock follows the computer's until the user sets it.
    for (int id : {kTime, kDate}) {
        connect(Controls().Get<QDateTimeEdit>(id), &QDateTimeEdit::dateTimeChanged, this,
                &MainDialog::OnClockEdited);
    }
    auto* seconds = new QTimer(this);
    connect(seconds, &QTimer::timeout, this, &MainDialog::ClockTick);
    seconds->start(1000);
    ClockTick();

    LoadProfileImage(startupDir_ + kDefaultProfilesFile, 0, kLastProfileSlot);
    OnInitDialog();
}

MainDialog::~MainDialog() {
    // A write still under way finishes first: it works on the window's files and its card.
    if (writer_) {
        writer_->wait();
    }
}

bool MainDialog::OnInitDialog() {
    const std::string configPath = startupDir_ + kConfigFile;
    ApplyTextOverrides(configPath, false);
    // The About entry is built from the text as the first pass left it.
    aboutEntry_ = !settings_.AboutMenuText.empty();
    if (aboutEntry_) {
        AddToSystemMenu(this, {{kAboutCommand, ToDisplay(settings_.AboutMenuText)}});
    }
    setWindowIcon(AppIcon());
    closeNotRequested_ = true;

    QWidget* tabControl = Controls().Control(kTabs);
    auto* frame = new QFrame(tabControl);
    frame->setFrameShape(QFrame::StyledPanel);
    tabBar_ = new QTabBar(tabControl);
    HearAsTabs(tabBar_);
    for (int i = 0; i < static_cast<int>(kProfileCount); ++i) {
        tabBar_->addTab(QStringLiteral("Profile%1").arg(i + 1));
    }
    tabBar_->setGeometry(0, 0, tabControl->width(), tabBar_->sizeHint().height());
    frame->setGeometry(0, tabBar_->height() - 1, tabControl->width(),
                       tabControl->height() - tabBar_->height() + 1);

    page_ = new ProfilePage(tabControl);
    page_->OnInitDialog();
    ApplyTextOverrides(configPath, true);
    page_->RecordToPage(table_[0]);
    page_->move(kPageOffset);
    page_->show();
    // The page follows the tabs: the outgoing profile is stored, the incoming one shown.
    connect(tabBar_, &QTabBar::currentChanged, this, &MainDialog::OnTabSelChange);
    // Tab order: the page's controls come right after the tabs.
    setTabOrder(tabBar_, Controls().Control(kSaveProfiles));

    FillDriveList(services_.findDrives());
    // The list follows cards that come and go while the window is open.
    auto* mounts = new MountWatcher(this, services_.mountTable);
    connect(mounts, &MountWatcher::changed, this, &MainDialog::RefreshDriveList);
    Controls().SetChecked(kIncludeFirmware, false);
    return true;
}

int MainDialog::CurrentTab() const {
    return tabBar_->currentIndex();
}

void MainDialog::OnTabSelChange(int index) {
    if (index < 0) {
        return;
    }
    page_->PageToRecord(table_[static_cast<std::size_t>(currentTab_)]);
    currentTab_ = index;
    page_->RecordToPage(table_[static_cast<std::size_t>(index)]);
}

void MainDialog::ShowFailure(const IoError& error) {
    services_.dialogs->ShowWithPath(FromDisplay(tr("File error: ")),
                                    error.Path() + ": " + InUserLanguage(error.ReasonSaid()));
}

bool MainDialog::Guarded(const std::function<bool()>& step) {
    try {
        return step();
    } catch (const IoError& error) {
        ShowFailure(error);
    } catch (const std::exception& error) {
        services_.dialogs->Show(
            FromDisplay(tr("The operation stopped: %1").arg(FailureText(error))));
    }
    return false;
}

void MainDialog::SetCommandsEnabled(bool enabled) {
    for (int id : {kInitCard, kSaveProfiles, kLoadProfiles, kResetProfiles, kDriveList}) {
        Controls().Control(id)->setEnabled(enabled);
    }
    tabBar_->setEnabled(enabled);
    page_->setEnabled(enabled);
}

void MainDialog::ShowProgress(std::uint64_t done, std::uint64_t total) {
    // A write that ends within half a second shows nothing.
    if (!writeClock_.isValid() || writeClock_.elapsed() < 500 || total == 0) {
        return;
    }
    auto* bar = Controls().Get<QProgressBar>(kProgress);
    if (bar->isHidden()) {
        bar->setRange(0, 1000);
        bar->show();
    }
    bar->setValue(static_cast<int>(std::min<std::uint64_t>(done, total) * 1000 / total));
}

void MainDialog::StoreCurrentPage() {
    page_->PageToRecord(table_[static_cast<std::size_t>(CurrentTab())]);
}

WriteRequest MainDialog::MakeWriteRequest(const std::string& path, bool ForCard) {
    // The page as it stands goes into its slot first (changes no tab switch stored yet).
    StoreCurrentPage();
    // A clock that follows the computer's is taken at this moment, not at the last second.
    const QTime time = Controls().Get<QTimeEdit>(kTime)->time();
    const QDate date = Controls().Get<QDateEdit>(kDate)->date();
    const ClockFields clock =
        clockFollows_ ? services_.now() : ClockFields{date.year(), date.month(),  date.day(),
                                                      time.hour(), time.minute(), time.second()};
    // The data exchange: what the controls hold now.
    WriterControls controls;
    controls.CorrectionText = FromDisplay(Controls().Get<QLineEdit>(kCorrection)->text());
    controls.CorrectionPlus = correctionPlus_;
    controls.SynchronizeTime = Controls().Checked(kSynchronizeTime);
    controls.IncludeFirmware = Controls().Checked(kIncludeFirmware);
    return WriteRequest{table_, clock, controls, ForCard, path, startupDir_, settings_};
}

// What a write's thread leaves for the window's.
struct MainDialog::WriteEnd {
    CardWriteOutcome outcome;
    std::exception_ptr thrown;
};

void MainDialog::StartWrite(const std::string& path, bool ForCard) {
    closeNotRequested_ = true;
    writeClock_.start();
    SetCommandsEnabled(false);
    auto end = std::make_shared<WriteEnd>();
    // The write, the read-back and a card's eject (which may wait for the user's password) run
    // on a thread of their own; this one keeps the window painted and shows the progress it is
    // sent.
    const WriteProgress progress = [this](std::uint64_t done, std::uint64_t total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
    };
    writer_ = StartWorker<WriteEnd>(
        this, end,
        [progress, request = MakeWriteRequest(path, ForCard), root = writingTo_,
         when = ForCard ? EjectWhen::Written : EjectWhen::Never, eject = services_.eject,
         &files = *services_.files](WriteEnd& ended) {
            ended.outcome = WriteCard(request, root, when, eject, files, progress);
        },
        [this, ForCard](const WriteEnd& ended) { WriteEnded(ended, ForCard); });
}

void MainDialog::WriteEnded(const WriteEnd& end, bool ForCard) {
    writer_->wait();
    writeClock_.invalidate();
    Controls().Control(kProgress)->hide();
    const WriteOutcome& outcome = end.outcome.write;
    // The messages come in the order the write met them; a close asked for meanwhile waits.
    if (Guarded([&] {
            if (end.thrown) {
                std::rethrow_exception(end.thrown);
            }
            return true;
        })) {
        table_ = outcome.table;
        ShowMessages(outcome.messages, *services_.dialogs);
        if (outcome.failure) {
            ShowFailure(*outcome.failure);
        }
    }
    if (outcome.written && ForCard) {
        ShowCardWritten(settings_, closeNotRequested_, *services_.dialogs,
                        InUserLanguage(EjectProblem(end.outcome)));
    }
    SetCommandsEnabled(true);
    writer_.reset();
    if (!closeNotRequested_) {
        close();
    }
}

bool MainDialog::LoadProfileImage(const std::string& path, unsigned first, unsigned last) {
    return Guarded([&] {
        return ostra::LoadProfileImage(*services_.files, path, first, last, table_,
                                       *services_.dialogs);
    });
}

bool MainDialog::LoadProfileSet(const std::string& path) {
    return Guarded([&] {
        ProfileLoadDetail refused;
        if (ostra::LoadProfileSet(*services_.files, path, table_, *services_.dialogs, &refused)) {
            return true;
        }
        // Nothing of a refused set is taken: the profiles stay as they were.
        services_.dialogs->ShowWithPath(FromDisplay(tr("The profile set was not loaded: ")),
                                        path + "\n" + InUserLanguage(refused.problem));
        return false;
    });
}

bool MainDialog::ApplyTextOverrides(const std::string& path, bool AllSections) {
    return Guarded([&] {
        WindowTexts texts(*this, Controls(), page_, tabBar_);
        return ostra::ApplyTextOverrides(path, AllSections, texts, settings_);
    });
}

void MainDialog::FillDriveList(const std::vector<Drive>& drives) {
    auto* list = Controls().Get<QComboBox>(kDriveList);
    const QSignalBlocker quiet(list);
    list->clear();
    // Each entry says which card it is; the write uses its root, kept as the entry's data.
    for (const Drive& drive : drives) {
        list->addItem(Translated(DriveEntryText(drive)), QByteArray::fromStdString(drive.root));
    }
    if (drives.empty()) {
        list->addItem(QString::fromUtf8(kEmptyDriveList));
    }
    list->model()->sort(0);
    list->setCurrentIndex(0);
}

// The list holds exactly these drives, each under its entry text.
bool MainDialog::DriveListHolds(const std::vector<Drive>& drives) {
    const auto* list = Controls().Get<QComboBox>(kDriveList);
    if (drives.empty()) {
        return list->count() == 1 && !list->itemData(0).isValid();
    }
    if (list->count() != static_cast<int>(drives.size())) {
        return false;
    }
    return std::all_of(drives.begin(), drives.end(), [list](const Drive& drive) {
        const int at = list->findData(QByteArray::fromStdString(drive.root));
        return at >= 0 && list->itemText(at) == Translated(DriveEntryText(drive));
    });
}

void MainDialog::RefreshDriveList() {
    auto* list = Controls().Get<QComboBox>(kDriveList);
    const std::vector<Drive> drives = services_.findDrives();
    // Unchanged, the list is left as it stands: the entry and what the user typed stay, and a
    // screen reader is not told of an entry that went and came back.
    if (DriveListHolds(drives)) {
        return;
    }
    const QVariant selected =
        list->currentIndex() >= 0 ? list->itemData(list->currentIndex()) : QVariant();
    FillDriveList(drives);
    // The selection stays on the same card while it is there; a card that came meanwhile is
    // never chosen for the user. Without a selection the box says "Empty".
    const int again = selected.isValid() ? list->findData(selected) : -1;
    if (again >= 0 || !list->itemData(0).isValid()) {
        list->setCurrentIndex(std::max(again, 0));
        return;
    }
    list->setCurrentIndex(-1);
    list->setEditText(QString::fromUtf8(kEmptyDriveList));
}

std::optional<std::string> MainDialog::PickedCard() {
    auto* list = Controls().Get<QComboBox>(kDriveList);
    const int selected = list->currentIndex();
    // Typing in the edit field leaves no entry selected unless it names one exactly.
    const bool typedAway = selected >= 0 && list->currentText() != list->itemText(selected);
    const QVariant drive = selected >= 0 ? list->itemData(selected) : QVariant();
    if (selected < 0 || typedAway || !drive.isValid()) {
        return std::nullopt;
    }
    return drive.toByteArray().toStdString();
}

void MainDialog::OnInitCard() {
    const std::optional<std::string> picked = PickedCard();
    if (!picked) {
        services_.dialogs->Show(settings_.Messages.ErrInitNoCard);
        return;
    }
    writingTo_ = *picked;
    const std::string path = writingTo_ + kCardImageFile;
    if (!services_.dialogs->AskYesNo(settings_.Messages.Warning1)) {
        return;
    }
    StartWrite(path, true);
}

void MainDialog::OnSaveProfiles() {
    StoreCurrentPage();
    const std::optional<std::string> path =
        services_.dialogs->AskSavePath("*.bin;;" + FromDisplay(tr(kProfileSetFilter)));
    if (!path) {
        return;
    }
    if (IsProfileSetText(*path)) {
        SaveProfileSet(*path);
    } else {
        StartWrite(*path, false);
    }
}

void MainDialog::SaveProfileSet(const std::string& path) {
    ProfileNames names;
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        names[slot] = tabBar_->tabText(static_cast<int>(slot)).toStdString();
    }
    Guarded([&] {
        try {
            if (SaveProfileSetText(*services_.files, path, table_, names)) {
                return true;
            }
            services_.dialogs->ShowWithPath(settings_.Messages.Warning2, path);
        } catch (const FileBusy& busy) {
            services_.dialogs->ShowWithPathAndReason(settings_.Messages.Warning2, path,
                                                     busy.ReasonSaid());
        }
        return false;
    });
}

void MainDialog::OnLoadProfiles() {
    if (const std::optional<std::string> path =
            services_.dialogs->AskOpenPath("*.*;;" + FromDisplay(tr(kProfileSetFilter)))) {
        if (IsProfileSetText(*path)) {
            LoadProfileSet(*path);
        } else {
            LoadProfileImage(*path, 0, kLastProfileSlot);
        }
    }
    // Shown also after Cancel: edits not stored yet give way to the table.
    page_->RecordToPage(table_[static_cast<std::size_t>(CurrentTab())]);
}

void MainDialog::OnResetProfiles() {
    // From the start-up folder, wherever a write or a file dialog has moved the working one.
    LoadProfileImage(startupDir_ + kDefaultProfilesFile, 0, kLastProfileSlot);
    page_->RecordToPage(table_[static_cast<std::size_t>(CurrentTab())]);
}

void MainDialog::OnSignButton() {
    correctionPlus_ = !correctionPlus_;
    Controls().SetText(kSign, QString::fromLatin1(correctionPlus_ ? "+" : "-"));
    SetHeardPressed(Controls().Get<QPushButton>(kSign), !correctionPlus_);
}

std::unique_ptr<AboutDialog> MainDialog::MakeAboutDialog() {
    return std::make_unique<AboutDialog>(settings_.AboutMenuText, startupDir_ + kConfigFile, this);
}

void MainDialog::OpenAbout() {
    MakeAboutDialog()->exec();
}

void MainDialog::ShowContextMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(tr(kCardRunText), kCardRunKey, this, &MainDialog::OpenCardRun)
        ->setEnabled(!Writing());
    // The card's commands need a card picked in the drive list.
    const bool cardPicked = !Writing() && PickedCard().has_value();
    menu.addAction(tr(kFormatText), this, &MainDialog::OpenFormat)->setEnabled(cardPicked);
    menu.addAction(tr(kCheckText), this, &MainDialog::OpenCheck)->setEnabled(cardPicked);
    menu.addAction(tr(kClockNowText), kClockNowKey, this, &MainDialog::ClockToNow);
    if (aboutEntry_) {
        menu.addSeparator();
        menu.addAction(ToDisplay(settings_.AboutMenuText), QKeySequence::HelpContents, this,
                       &MainDialog::OpenAbout);
    }
    menu.exec(mapToGlobal(at));
}

void MainDialog::ClockTick() {
    if (!clockFollows_) {
        return;
    }
    const ClockFields now = services_.now();
    settingClock_ = true;
    // A field with the focus holds still, so that it can be read and changed: a screen reader
    // would otherwise speak it every second.
    auto* time = Controls().Get<QTimeEdit>(kTime);
    if (!time->hasFocus()) {
        TickQuietly(time, [&] { time->setTime(QTime(now.hour, now.minute, now.second)); });
    }
    auto* date = Controls().Get<QDateEdit>(kDate);
    if (!date->hasFocus()) {
        TickQuietly(date, [&] { date->setDate(QDate(now.year, now.month, now.day)); });
    }
    settingClock_ = false;
}

void MainDialog::OnClockEdited() {
    if (!settingClock_) {
        clockFollows_ = false;
    }
}

void MainDialog::ClockToNow() {
    clockFollows_ = true;
    // Even the field with the focus: the user asked for it.
    const ClockFields now = services_.now();
    settingClock_ = true;
    Controls().Get<QTimeEdit>(kTime)->setTime(QTime(now.hour, now.minute, now.second));
    Controls().Get<QDateEdit>(kDate)->setDate(QDate(now.year, now.month, now.day));
    settingClock_ = false;
}

void MainDialog::OpenCardRun() {
    if (Writing()) {
        return;
    }
    CardJob job;
    job.request = MakeWriteRequest(std::string(), true);
    job.now = services_.now;
    job.eject = services_.eject;
    // The inputs are checked once, before any card: the usual message, and no run.
    std::vector<UserMessage> problems;
    if (!Guarded([&] {
            problems = CheckWriteInputs(job.request, *services_.files);
            return true;
        })) {
        return;
    }
    if (!problems.empty()) {
        ShowMessages(problems, *services_.dialogs);
        return;
    }
    std::string folder = services_.logFolder;
    if (folder.empty()) {
        const QString perUser = QString::fromStdString(PerUserFolder());
        folder = perUser.isEmpty() || !QDir().mkpath(perUser)
                     ? startupDir_
                     : QDir::toNativeSeparators(perUser + QLatin1Char('/')).toStdString();
    }
    // Window-modal and without a loop of its own: the window stays painted behind it.
    const auto formatCard = [find = services_.findWholeCard, format = services_.formatWholeCard](
                                const std::string& root, const FormatOptions& options) {
        return format(find(root, CardTask::Format), options, {});
    };
    const auto checkCard = [find = services_.findWholeCard,
                            probe = services_.probeWholeCard](const std::string& root) {
        ProbeOptions options;
        options.run = FreshPatternRun();
        return probe(find(root, CardTask::Check), options, {});
    };
    auto* run =
        new CardRunDialog(job,
                          CardRunServices{services_.dialogs, services_.findDrives, services_.files,
                                          services_.mountTable, folder, formatCard, checkCard},
                          this);
    run->setAttribute(Qt::WA_DeleteOnClose);
    connect(run, &QDialog::finished, this, &MainDialog::RefreshDriveList);
    run->open();
}

void MainDialog::OpenFormat() {
    if (Writing()) {
        return;
    }
    const std::optional<std::string> picked = PickedCard();
    if (!picked) {
        services_.dialogs->Show(
            FromDisplay(tr("Pick the card to format in the drive list first.")));
        return;
    }
    const std::optional<WholeCard> card = FindPickedCard(*picked, CardTask::Format);
    if (!card) {
        return;
    }
    // Window-modal and without a loop of its own: the window stays painted behind it.
    auto* format = new FormatDialog(
        *card, FormatDialogServices{services_.dialogs, services_.formatWholeCard, services_.now},
        this);
    format->setAttribute(Qt::WA_DeleteOnClose);
    connect(format, &FormatDialog::formatted, this, &MainDialog::SelectReturnedCard);
    connect(format, &QDialog::finished, this, &MainDialog::RefreshDriveList);
    format->open();
}

void MainDialog::OpenCheck() {
    if (Writing()) {
        return;
    }
    const std::optional<std::string> picked = PickedCard();
    if (!picked) {
        services_.dialogs->Show(FromDisplay(tr("Pick the card to check in the drive list first.")));
        return;
    }
    const std::optional<WholeCard> card = FindPickedCard(*picked, CardTask::Check);
    if (!card) {
        return;
    }
    // Window-modal and without a loop of its own: the window stays painted behind it.
    auto* check = new CheckDialog(
        *card, *picked,
        CheckDialogServices{services_.dialogs, services_.probeWholeCard, services_.checkFolder},
        this);
    check->setAttribute(Qt::WA_DeleteOnClose);
    connect(check, &CheckDialog::returned, this, &MainDialog::SelectReturnedCard);
    connect(check, &QDialog::finished, this, &MainDialog::RefreshDriveList);
    check->open();
}

std::optional<WholeCard> MainDialog::FindPickedCard(const std::string& root, CardTask task) {
    try {
        return services_.findWholeCard(root, task);
    } catch (const CardRefused& refused) {
        services_.dialogs->Show(
            FromDisplay((task == CardTask::Check ? tr("The card cannot be checked: %1")
                                                 : tr("The card cannot be formatted: %1"))
                            .arg(Translated(refused.Said()))));
    }
    return std::nullopt;
}

void MainDialog::SelectReturnedCard(const QString& mountPoint) {
    RefreshDriveList();
    if (mountPoint.isEmpty()) {
        return;
    }
    // The list's roots end in the separator; the mount point the system reports may not.
    auto* list = Controls().Get<QComboBox>(kDriveList);
    const QString wanted = QDir::cleanPath(QDir::fromNativeSeparators(mountPoint));
    for (int at = 0; at < list->count(); ++at) {
        const QString root = QString::fromUtf8(list->itemData(at).toByteArray());
        if (!root.isEmpty() && QDir::cleanPath(QDir::fromNativeSeparators(root)) == wanted) {
            list->setCurrentIndex(at);
            return;
        }
    }
}

// Enter, Escape and the window's close button alike (QDialog's close asks here): during a
// write the window closes once the write has ended.
void MainDialog::done(int result) {
    closeNotRequested_ = false;
    if (Writing()) {
        return;
    }
    QDialog::done(result);
}

bool MainDialog::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (IsDeviceChange(eventType, message)) {
        RefreshDriveList();
    }
    const unsigned command = SystemMenuCommand(eventType, message);
    if (command != 0 && (command != kAboutCommand || aboutEntry_)) {
        if (command == kAboutCommand) {
            OpenAbout();
        } else if (command == kCardRunCommand) {
            OpenCardRun();
        } else if (command == kFormatCommand) {
            OpenFormat();
        } else if (command == kCheckCommand) {
            OpenCheck();
        } else {
            ClockToNow();
        }
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}

void MainDialog::keyPressEvent(QKeyEvent* event) {
    // Enter ends the dialog unless a push button has the focus, as Escape does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        qobject_cast<QPushButton*>(focusWidget()) == nullptr) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ostra::ui
