#include "ui/FormatDialog.h"

#include <algorithm>
#include <exception>
#include <random>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "card/FormatPlan.h"
#include "platform/DisplayText.h"
#include "platform/QtTranslations.h"
#include "system/RemovableDrives.h"
#include "ui/WorkerThread.h"

namespace ostra::ui {

namespace {

// The combo's entries, in FileSystemChoice's order.
constexpr FileSystemChoice kChoices[] = {FileSystemChoice::Auto, FileSystemChoice::Fat32,
                                         FileSystemChoice::Exfat};

// "Automatic (FAT32)": what the SD rules give this card, so the user knows before choosing.
QString AutomaticText(const WholeCard& card) {
    try {
        const FormatPlan plan = PlanFormat(card.bytes, card.sectorSize, FileSystemChoice::Auto);
        return FormatDialog::tr("Automatic (%1)").arg(QLatin1String(FileSystemName(plan.kind)));
    } catch (const FormatRefused&) {
        // Format says why, when it is asked to.
        return FormatDialog::tr("Automatic");
    }
}

}  // namespace

// What the format's thread leaves for the dialog's.
struct FormatDialog::FormatEnd {
    WholeCardFormatted formatted;
    std::exception_ptr thrown;
};

FormatDialog::FormatDialog(WholeCard card, FormatDialogServices services, QWidget* parent)
    : QDialog(parent), card_(std::move(card)), services_(std::move(services)) {
    setWindowTitle(tr("Format card"));
    auto* layout = new QVBoxLayout(this);
    cardText_ = new QLabel(Translated(CardTitle(card_)), this);
    cardText_->setAccessibleName(tr("Card: %1").arg(cardText_->text()));
    layout->addWidget(cardText_);

    auto* form = new QFormLayout;
    label_ = new QLineEdit(ToDisplay(card_.label), this);
    label_->setAccessibleName(tr("Label"));
    form->addRow(tr("&Label:"), label_);
    fileSystem_ = new QComboBox(this);
    fileSystem_->addItems({AutomaticText(card_), QStringLiteral("FAT32"), QStringLiteral("exFAT")});
    fileSystem_->setAccessibleName(tr("File system"));
    form->addRow(tr("&File system:"), fileSystem_);
    layout->addLayout(form);
    erase_ = new QCheckBox(tr("&Erase the whole card first (slow)"), this);
    erase_->setAccessibleName(tr("Erase the whole card first (slow)"));
    layout->addWidget(erase_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setAccessibleName(tr("Erased"));
    progress_->hide();
    layout->addWidget(progress_);

    auto* buttons = new QDialogButtonBox(this);
    format_ = buttons->addButton(tr("F&ormat"), QDialogButtonBox::ActionRole);
    close_ = buttons->addButton(QDialogButtonBox::Close);
    format_->setAccessibleName(tr("Format"));
    close_->setAccessibleName(close_->text().remove(QLatin1Char('&')));
    connect(format_, &QPushButton::clicked, this, &FormatDialog::OnFormat);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

FormatDialog::~FormatDialog() {
    // A format cannot be cut off halfway; the dialog waits for it.
    if (formatter_) {
        formatter_->wait();
    }
}

FormatOptions FormatDialog::Options() const {
    FormatOptions options;
    options.fileSystem = kChoices[std::clamp(fileSystem_->currentIndex(), 0, 2)];
    options.label = label_->text().toStdString();
    options.erase = erase_->isChecked();
    // A fresh serial tells this card from every other, and from what was on it before.
    std::random_device random;
    options.serial = static_cast<std::uint32_t>(random());
    const ClockFields now = services_.now();
    options.stamp = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    return options;
}

void FormatDialog::SetControlsEnabled(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{label_, fileSystem_, erase_, format_, close_}) {
        control->setEnabled(enabled);
    }
}

void FormatDialog::OnFormat() {
    if (Formatting()) {
        return;
    }
    const FormatOptions options = Options();
    // Refused before the question: nothing is asked that cannot be done.
    try {
        CheckCardFormat(card_, options);
    } catch (const FormatRefused& refused) {
        services_.dialogs->Show(
            FromDisplay(tr("The card cannot be formatted so: %1").arg(Translated(refused.Said()))));
        return;
    }
    if (!services_.dialogs->AskYesNo(InUserLanguage(FormatQuestion(card_)))) {
        return;
    }
    SetControlsEnabled(false);
    auto end = std::make_shared<FormatEnd>();
    FormatProgress progress;
    progress.erased = [this](std::uint64_t done, std::uint64_t total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { ShowErased(done, total); }, Qt::QueuedConnection);
    };
    formatter_ = StartWorker<FormatEnd>(
        this, end,
        [progress, options, card = card_, format = services_.format](FormatEnd& ended) {
            ended.formatted = format(card, options, progress);
        },
        [this](const FormatEnd& ended) { FormatEnded(ended); });
}

void FormatDialog::ShowErased(std::uint64_t done, std::uint64_t total) {
    if (!Formatting() || total == 0) {
        return;
    }
    progress_->show();
    progress_->setValue(static_cast<int>(std::min(done, total) * 1000 / total));
}

void FormatDialog::FormatEnded(const FormatEnd& end) {
    formatter_->wait();
    formatter_.reset();
    progress_->hide();
    const QString name = ToDisplay(CardName(card_));
    bool ok = false;
    try {
        if (end.thrown) {
            std::rethrow_exception(end.thrown);
        }
        ok = true;
    } catch (const std::exception& failure) {
        // CardRefused, FormatRefused and IoError each say why, naming what they must.
        services_.dialogs->Show(
            FromDisplay(tr("%1 was not formatted: %2").arg(name, FailureText(failure))));
    }
    if (ok) {
        const QString text =
            tr("%1 was formatted as %2.")
                .arg(name, QLatin1String(FileSystemName(end.formatted.outcome.plan.kind))) +
            NoteLines(end.formatted.returned.notes);
        services_.dialogs->Show(FromDisplay(text));
    }
    SetControlsEnabled(true);
    if (ok) {
        emit formatted(ToDisplay(end.formatted.returned.mountPoint));
    }
    if (closeWhenDone_) {
        QDialog::done(QDialog::Rejected);
    }
}

// Escape, Close and the window's close button alike: during a format the dialog closes once
// it has ended.
void FormatDialog::done(int result) {
    if (Formatting()) {
        closeWhenDone_ = true;
        return;
    }
    QDialog::done(result);
}

}  // namespace ostra::ui
