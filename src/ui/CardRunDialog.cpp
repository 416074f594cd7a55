#include "ui/CardRunDialog.h"

#include <algorithm>

#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/DisplayText.h"
#include "platform/MountWatcher.h"
#include "platform/QtTranslations.h"
#include "system/IoError.h"
#include "ui/SystemMenu.h"

namespace ostra::ui {

namespace {

enum Column { kCardColumn, kSizeColumn, kWhereColumn, kStateColumn, kColumns };

QString StateText(const CardRecord& record) {
    const QString eject =
        record.ejected ? CardRunDialog::tr("ejected")
                       : CardRunDialog::tr("not ejected: %1").arg(Translated(record.ejectProblem));
    switch (record.result) {
        case CardResult::Written:
            return CardRunDialog::tr("done, %1").arg(eject);
        case CardResult::Skipped:
            return CardRunDialog::tr("already written, %1").arg(eject);
        case CardResult::Failed:
            break;
    }
    return CardRunDialog::tr("failed: %1; %2").arg(Translated(record.messages), eject);
}

}  // namespace

CardRunDialog::CardRunDialog(CardJob job, CardRunServices services, QWidget* parent)
    : QDialog(parent), job_(std::move(job)), services_(std::move(services)) {
    setWindowTitle(tr("Write every card put in"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    logPath_ = new QLineEdit(PathText(DefaultCardLogPath(services_.logFolder, job_.now())), this);
    form->addRow(tr("&Log file:"), logPath_);
    target_ = new QSpinBox(this);
    target_->setRange(0, 9999);
    target_->setSpecialValueText(tr("no limit"));
    target_->setSuffix(tr(" cards"));
    form->addRow(tr("&Stop after:"), target_);
    checkFirst_ = new QCheckBox(tr("&Check each card first (quick)"), this);
    checkFirst_->setAccessibleName(tr("Check each card first (quick)"));
    checkFirst_->setAccessibleDescription(
        tr("A card that does not store what it claims is not written, only ejected"));
    // Offered only where cards can be checked.
    checkFirst_->setEnabled(static_cast<bool>(services_.checkCard));
    form->addRow(checkFirst_);
    formatFirst_ = new QCheckBox(tr("&Format each card first"), this);
    formatFirst_->setAccessibleName(tr("Format each card first"));
    // Offered only where cards can be formatted.
    formatFirst_->setEnabled(static_cast<bool>(services_.formatCard));
    form->addRow(formatFirst_);
    layout->addLayout(form);

    rows_ = new QTreeWidget(this);
    rows_->setColumnCount(kColumns);
    rows_->setHeaderLabels({tr("Card"), tr("Size"), tr("Mounted at"), tr("State")});
    rows_->setRootIsDecorated(false);
    rows_->setAccessibleName(tr("Cards"));
    rows_->header()->setStretchLastSection(true);
    // A mount point is what tells two cards of one label apart: room for one under /media, the
    // whole of it in its tooltip; the state takes the rest.
    rows_->setColumnWidth(kCardColumn, 110);
    rows_->setColumnWidth(kSizeColumn, 80);
    rows_->setColumnWidth(kWhereColumn, 250);
    rows_->setMinimumSize(720, 200);
    layout->addWidget(rows_);
    count_ = new QLabel(this);
    layout->addWidget(count_);

    auto* buttons = new QDialogButtonBox(this);
    startStop_ = buttons->addButton(tr("S&tart"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    connect(startStop_, &QPushButton::clicked, this, &CardRunDialog::OnStartStop);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    count_->setText(tr("Put the cards in once the run has started."));
    count_->setAccessibleName(count_->text());

    auto* watcher = new MountWatcher(this, services_.mountTable);
    connect(watcher, &MountWatcher::changed, this, &CardRunDialog::LookForCards);
}

CardRunDialog::~CardRunDialog() {
    // A card's write cannot be cut off halfway; the dialog waits for it.
    for (auto& [row, thread] : working_) {
        thread->wait();
    }
}

void CardRunDialog::OnStartStop() {
    if (!run_) {
        Start();
        return;
    }
    stopping_ = true;
    startStop_->setEnabled(false);
    EndWhenDone();
}

bool CardRunDialog::Start() {
    // One confirmation for the whole run.
    if (!services_.dialogs->AskYesNo(job_.request.settings.Messages.Warning1)) {
        return false;
    }
    try {
        log_.emplace(*services_.files, PathBytes(logPath_->text()));
    } catch (const IoError& error) {
        services_.dialogs->Show(
            FromDisplay(tr("The log cannot be written: %1").arg(Translated(error.Said()))));
        return false;
    }
    run_.emplace(services_.findDrives(), static_cast<std::size_t>(target_->value()));
    if (formatFirst_->isChecked()) {
        job_.format = services_.formatCard;
    }
    if (checkFirst_->isChecked()) {
        job_.check = services_.checkCard;
    }
    logPath_->setReadOnly(true);
    target_->setEnabled(false);
    formatFirst_->setEnabled(false);
    checkFirst_->setEnabled(false);
    startStop_->setText(tr("S&top"));
    ShowCount();
    rows_->setFocus();
    return true;
}

void CardRunDialog::LookForCards() {
    if (!Running() || stopping_) {
        return;
    }
    for (const CardRun::Arrival& arrival : run_->Update(services_.findDrives())) {
        StartCard(arrival);
    }
}

void CardRunDialog::StartCard(const CardRun::Arrival& arrival) {
    const Drive& drive = arrival.drive;
    auto* row = new QTreeWidgetItem(rows_);
    row->setText(kCardColumn, drive.label.empty() ? tr("(no label)") : ToDisplay(drive.label));
    row->setText(kSizeColumn, drive.bytes != 0 ? Translated(SizeText(drive.bytes)) : QString());
    row->setText(kWhereColumn, PathText(drive.root));
    row->setToolTip(kWhereColumn, PathText(drive.root));
    row->setText(kStateColumn, arrival.alreadyWritten ? tr("already written, ejecting")
                               : job_.check           ? tr("checking")
                               : job_.format          ? tr("formatting")
                                                      : tr("writing"));
    rows_->setCurrentItem(row);
    if (arrival.notNeeded) {
        row->setText(kStateColumn, tr("left alone: enough cards are on their way"));
        return;
    }

    auto record = std::make_shared<CardRecord>();
    FileSystem& files = *services_.files;
    const CardJob& job = job_;
    const bool skip = arrival.alreadyWritten;
    // The serial is drawn here, so that the run knows the card when the system mounts it again.
    const std::uint32_t serial = job_.format && !skip ? FreshSerial() : 0;
    if (job_.format && !skip) {
        run_->ExpectReturn(VolumeIdText(serial));
    }
    // The probe gives the card back to the system, which mounts it again as it was.
    if (job_.check && !skip && !drive.volumeId.empty()) {
        run_->ExpectReturn(drive.volumeId);
    }
    std::unique_ptr<QThread> thread(
        QThread::create([this, row, record, &files, &job, drive, skip, serial] {
            if (skip) {
                *record = SkipCard(job, drive);
                return;
            }
            *record = WriteOneCard(
                job, drive, files,
                [this, row](std::uint64_t done, std::uint64_t total) {
                    QMetaObject::invokeMethod(
                        this, [this, row, done, total] { ShowProgress(row, done, total); },
                        Qt::QueuedConnection);
                },
                serial);
        }));
    connect(
        thread.get(), &QThread::finished, this,
        [this, row, record, arrivedAs = skip ? std::string() : drive.volumeId] {
            CardEnded(row, *record);
            if (job_.check && !arrivedAs.empty()) {
                run_->ReturnEnded(arrivedAs);
            }
        },
        Qt::QueuedConnection);
    thread->start();
    working_[row] = std::move(thread);
}

void CardRunDialog::ShowProgress(QTreeWidgetItem* row, std::uint64_t done, std::uint64_t total) {
    if (working_.count(row) == 0 || total == 0) {
        return;
    }
    // The first half is the write, the second the read-back; each says how far it has come.
    const bool writing = 2 * done < total;
    const auto percent =
        static_cast<int>(std::min<std::uint64_t>(200 * done / total, 200) - (writing ? 0 : 100));
    row->setText(kStateColumn, (writing ? tr("writing %1%") : tr("verifying %1%")).arg(percent));
}

void CardRunDialog::CardEnded(QTreeWidgetItem* row, const CardRecord& record) {
    auto found = working_.find(row);
    if (found == working_.end()) {
        return;
    }
    found->second->wait();
    working_.erase(found);
    // A card formatted first is written where the system mounted it again.
    row->setText(kWhereColumn, PathText(record.drive.root));
    row->setToolTip(kWhereColumn, PathText(record.drive.root));
    row->setText(kStateColumn, StateText(record));
    run_->Record(record);
    try {
        log_->Add(record);
    } catch (const IoError& error) {
        stopping_ = true;
        services_.dialogs->Show(
            FromDisplay(tr("The log cannot be written: %1").arg(Translated(error.Said()))));
    }
    ShowCount();
    Announce(row);
    if (run_->TargetReached()) {
        stopping_ = true;
    }
    EndWhenDone();
    // An eject changes what is mounted; a card put in meanwhile is seen now at the latest.
    LookForCards();
}

void CardRunDialog::EndWhenDone() {
    if (!stopping_ || !working_.empty() || ended_ || !run_) {
        return;
    }
    ended_ = true;
    startStop_->setEnabled(false);
    services_.dialogs->Show(FromDisplay(
        tr("%1. The log is %2").arg(Translated(run_->CountText()), PathText(log_->Path()))));
    if (closeWhenDone_) {
        QDialog::done(QDialog::Accepted);
    }
}

void CardRunDialog::ShowCount() {
    count_->setText(Translated(run_->CountText()));
    count_->setAccessibleName(count_->text());
    QAccessibleEvent changed(count_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void CardRunDialog::Announce(QTreeWidgetItem* row) {
    if (rows_->currentItem() != row) {
        return;
    }
    // The list says its current item when it becomes current: made current again, the row is
    // said with its new text. A row the user has moved away from is left alone.
    rows_->setCurrentItem(nullptr);
    rows_->setCurrentItem(row);
}

// Escape, Close and the window's close button alike: a run ends once the cards on their way
// are done, and the dialog closes then.
void CardRunDialog::done(int result) {
    if (Running()) {
        stopping_ = true;
        closeWhenDone_ = true;
        startStop_->setEnabled(false);
        EndWhenDone();
        return;
    }
    QDialog::done(result);
}

bool CardRunDialog::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (IsDeviceChange(eventType, message)) {
        LookForCards();
    }
    return QDialog::nativeEvent(eventType, message, result);
}

}  // namespace ostra::ui
