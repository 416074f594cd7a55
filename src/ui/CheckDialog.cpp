#include "ui/CheckDialog.h"

#include <algorithm>
#include <exception>

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

#include "card/OffsetPattern.h"
#include "card/WholeCardFormat.h"
#include "platform/DisplayText.h"
#include "platform/QtTranslations.h"
#include "system/RemovableDrives.h"
#include "ui/WorkerThread.h"

namespace ostra::ui {

namespace {

bool NotToUse(ProbeVerdict verdict) {
    return verdict == ProbeVerdict::Counterfeit || verdict == ProbeVerdict::Damaged;
}

// "About 4 min left".
QString TimeLeftSaid(double seconds) {
    QString text = Translated(TimeLeftText(seconds));
    text[0] = text[0].toUpper();
    return text;
}

QString PhaseText(FullCheckPhase phase) {
    switch (phase) {
        case FullCheckPhase::Writing:
            return CheckDialog::tr("Writing");
        case FullCheckPhase::Reading:
            return CheckDialog::tr("Reading back");
        case FullCheckPhase::Removing:
            break;
    }
    return CheckDialog::tr("Removing the check's files");
}

}  // namespace

// What the check's thread leaves for the dialog's.
struct CheckDialog::CheckEnd {
    Phrase verdict;
    std::vector<Phrase> notes;  // what else there is to tell
    bool warn = false;
    bool quick = false;
    std::string mountPoint;
    std::exception_ptr thrown;
};

CheckDialog::CheckDialog(WholeCard card, std::string root, CheckDialogServices services,
                         QWidget* parent)
    : QDialog(parent),
      card_(std::move(card)),
      root_(std::move(root)),
      services_(std::move(services)),
      stopAsked_(std::make_shared<std::atomic<bool>>(false)) {
    setWindowTitle(tr("Check card"));
    auto* layout = new QVBoxLayout(this);
    cardText_ = new QLabel(Translated(CardTitle(card_)), this);
    cardText_->setAccessibleName(tr("Card: %1").arg(cardText_->text()));
    layout->addWidget(cardText_);

    quick_ = new QRadioButton(tr("&Quick: tags over the whole card (seconds)"), this);
    quick_->setAccessibleName(tr("Quick check: tags over the whole card, seconds"));
    quick_->setChecked(true);
    full_ = new QRadioButton(tr("F&ull: fills the free space (minutes)"), this);
    full_->setAccessibleName(tr("Full check: fills the free space, minutes"));
    layout->addWidget(quick_);
    layout->addWidget(full_);

    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setAccessibleName(tr("Checked"));
    progress_->hide();
    layout->addWidget(progress_);
    timeLeft_ = new QLabel(this);
    timeLeft_->hide();
    layout->addWidget(timeLeft_);

    warning_ = new QLabel(this);
    QFont bold = warning_->font();
    bold.setBold(true);
    warning_->setFont(bold);
    warning_->setWordWrap(true);
    warning_->hide();
    layout->addWidget(warning_);
    verdict_ = new QPlainTextEdit(this);
    verdict_->setReadOnly(true);
    // Read with the keyboard like any text: the caret moves through it, Tab leaves it.
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    verdict_->setTabChangesFocus(true);
    verdict_->setAccessibleName(tr("Verdict"));
    verdict_->setMinimumSize(420, 90);
    verdict_->hide();
    layout->addWidget(verdict_);

    auto* buttons = new QDialogButtonBox(this);
    start_ = buttons->addButton(tr("&Start"), QDialogButtonBox::ActionRole);
    stop_ = buttons->addButton(tr("S&top"), QDialogButtonBox::ActionRole);
    close_ = buttons->addButton(QDialogButtonBox::Close);
    start_->setAccessibleName(tr("Start"));
    stop_->setAccessibleName(tr("Stop"));
    close_->setAccessibleName(close_->text().remove(QLatin1Char('&')));
    stop_->setEnabled(false);
    connect(start_, &QPushButton::clicked, this, &CheckDialog::OnStart);
    connect(stop_, &QPushButton::clicked, this, &CheckDialog::OnStop);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CheckDialog::~CheckDialog() {
    // The check puts back what it wrote: asked to stop, it does so before the dialog goes.
    if (checker_) {
        stopAsked_->store(true);
        checker_->wait();
    }
}

void CheckDialog::SetControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{quick_, full_, start_, close_}) {
        control->setEnabled(enabled);
    }
    stop_->setEnabled(!enabled);
}

void CheckDialog::OnStart() {
    if (Checking()) {
        return;
    }
    stopAsked_->store(false);
    warning_->hide();
    verdict_->hide();
    verdict_->clear();
    timeLeft_->hide();
    progress_->setValue(0);
    progress_->show();
    SetControlsEnabled(false);
    if (full_->isChecked()) {
        StartFull();
    } else {
        StartQuick();
    }
}

void CheckDialog::OnStop() {
    if (!Checking()) {
        return;
    }
    stopAsked_->store(true);
    stop_->setEnabled(false);
    progress_->setFormat(tr("Stopping: putting the card back as it was"));
    progress_->setAccessibleName(tr("Stopping"));
}

void CheckDialog::StartQuick() {
    progress_->setFormat(QStringLiteral("%p%"));
    progress_->setAccessibleName(tr("Checked"));
    ProbeOptions options;
    options.run = FreshPatternRun();
    ProbeProgress progress;
    progress.advanced = [this](std::uint64_t done, std::uint64_t total,
                               std::optional<double> left) {
        QMetaObject::invokeMethod(
            this,
            [this, done, total, left] {
                ShowDone(done, total, QStringLiteral("%p%"));
                ShowTimeLeft(left);
            },
            Qt::QueuedConnection);
    };
    progress.stop = [stop = stopAsked_] { return stop->load(); };
    Run([probe = services_.probe, card = card_, options, progress](CheckEnd& end) {
        const WholeCardProbed probed = probe(card, options, progress);
        end.quick = true;
        end.verdict = ProbeVerdictText(probed.report);
        end.notes = ProbeNotes(probed.report);
        end.notes.insert(end.notes.end(), probed.returned.notes.begin(),
                         probed.returned.notes.end());
        end.warn = NotToUse(probed.report.verdict);
        end.mountPoint = probed.returned.mountPoint;
    });
}

void CheckDialog::StartFull() {
    progress_->setFormat(PhaseText(FullCheckPhase::Writing) + QStringLiteral(" %p%"));
    progress_->setAccessibleName(PhaseText(FullCheckPhase::Writing));
    FullCheckOptions options;
    options.run = FreshPatternRun();
    FullCheckProgress progress;
    progress.advanced = [this](const FullCheckStatus& status) {
        QMetaObject::invokeMethod(
            this, [this, status] { ShowStatus(status); }, Qt::QueuedConnection);
    };
    progress.stop = [stop = stopAsked_] { return stop->load(); };
    Run([check = services_.checkFolder, root = root_, options, progress](CheckEnd& end) {
        const FullCheckReport report = check(root, options, progress);
        end.verdict = FullCheckVerdictText(report);
        // A genuine card's verdict names its speeds already.
        if (report.verdict != ProbeVerdict::Genuine && report.writeBytesPerSecond > 0) {
            end.notes.push_back(Say("card", "It writes at %1 (%2) and reads at %3.")
                                    .With(SpeedText(report.writeBytesPerSecond),
                                          SpeedClassOf(report.writeBytesPerSecond),
                                          SpeedText(report.readBytesPerSecond)));
        }
        end.notes.insert(end.notes.end(), report.notes.begin(), report.notes.end());
        end.warn = NotToUse(report.verdict);
    });
}

void CheckDialog::Run(std::function<void(CheckEnd&)> check) {
    checker_ = StartWorker<CheckEnd>(this, std::make_shared<CheckEnd>(), std::move(check),
                                     [this](const CheckEnd& end) { CheckEnded(end); });
}

void CheckDialog::ShowDone(std::uint64_t done, std::uint64_t total, const QString& format) {
    if (!Checking() || total == 0 || stopAsked_->load()) {
        return;
    }
    progress_->setFormat(format);
    progress_->setValue(static_cast<int>(std::min(done, total) * 1000 / total));
}

void CheckDialog::ShowStatus(const FullCheckStatus& status) {
    if (!Checking() || stopAsked_->load()) {
        return;
    }
    const QString phase = PhaseText(status.phase);
    // Named anew only when the phase changes: a screen reader is not told every step.
    if (progress_->accessibleName() != phase) {
        progress_->setAccessibleName(phase);
    }
    ShowDone(status.doneBytes, status.totalBytes, phase + QStringLiteral(" %p%"));
    ShowTimeLeft(status.secondsLeft);
}

void CheckDialog::ShowTimeLeft(const std::optional<double>& seconds) {
    if (!seconds || !Checking() || stopAsked_->load()) {
        return;
    }
    const QString left = TimeLeftSaid(*seconds);
    if (timeLeft_->text() != left) {
        timeLeft_->setText(left);
        timeLeft_->setAccessibleName(left);
    }
    timeLeft_->show();
}

void CheckDialog::CheckEnded(const CheckEnd& end) {
    checker_->wait();
    checker_.reset();
    progress_->hide();
    timeLeft_->hide();
    SetControlsEnabled(true);
    try {
        if (end.thrown) {
            std::rethrow_exception(end.thrown);
        }
        ShowVerdict(Translated(end.verdict) + NoteLines(end.notes), end.warn);
    } catch (const CardRefused& refused) {
        // It says which card was not checked, and why.
        services_.dialogs->Show(InUserLanguage(refused.Said()));
    } catch (const std::exception& failure) {
        services_.dialogs->Show(FromDisplay(
            tr("%1 was not checked: %2").arg(ToDisplay(CardName(card_)), FailureText(failure))));
    }
    if (end.quick) {
        emit returned(ToDisplay(end.mountPoint));
    }
    if (closeWhenDone_) {
        QDialog::done(QDialog::Rejected);
    }
}

void CheckDialog::ShowVerdict(const QString& said, bool warn) {
    if (warn) {
        warning_->setText(tr("Warning: do not record onto this card."));
        warning_->setAccessibleName(warning_->text());
        warning_->show();
    }
    verdict_->setPlainText(said);
    const QString described = warn ? warning_->text() + QLatin1Char(' ') + said : said;
    verdict_->setAccessibleDescription(described);
    setAccessibleDescription(described);
    verdict_->show();
    // With the focus on it, a screen reader reads the verdict at once.
    verdict_->setFocus();
    QAccessibleEvent changed(verdict_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

// Escape, Close and the window's close button alike: a check is stopped, puts back what it
// wrote, and the dialog closes once it has ended.
void CheckDialog::done(int result) {
    if (Checking()) {
        closeWhenDone_ = true;
        OnStop();
        return;
    }
    QDialog::done(result);
}

}  // namespace ostra::ui
