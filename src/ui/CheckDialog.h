#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "card/FullCheck.h"
#include "card/WholeCardCheck.h"
#include "platform/UserDialogs.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;

namespace ostra::ui {

using WholeCardProber = std::function<WholeCardProbed(
    const WholeCard& card, const ProbeOptions& options, const ProbeProgress& progress)>;
// The full check of the file system whose root folder is given.
using FolderChecker = std::function<FullCheckReport(
    const std::string& root, const FullCheckOptions& options, const FullCheckProgress& progress)>;

// What the dialog needs from the system; the main window passes its own, tests stand-ins.
struct CheckDialogServices {
    UserDialogs* dialogs = nullptr;
    WholeCardProber probe;      // runs on a thread of its own
    FolderChecker checkFolder;  // runs on a thread of its own
};

// "Check card": one card, named, checked quickly (the probe over the whole card, seconds) or
// fully (its free space filled and read back, minutes). The check runs on a thread of its own
// and can be stopped; what it tells is shown in words that a screen reader reads, with a
// warning for a card not to be used.
class CheckDialog : public QDialog {
    Q_OBJECT

  public:
    // root: where the card's file system is mounted, for the full check.
    CheckDialog(WholeCard card, std::string root, CheckDialogServices services, QWidget* parent);
    ~CheckDialog() override;

    bool Checking() const { return checker_ != nullptr; }
    QLabel& CardText() { return *cardText_; }
    QRadioButton& Quick() { return *quick_; }
    QRadioButton& Full() { return *full_; }
    QProgressBar& Progress() { return *progress_; }
    QLabel& TimeLeft() { return *timeLeft_; }
    QLabel& Warning() { return *warning_; }
    QPlainTextEdit& Verdict() { return *verdict_; }
    QPushButton& StartButton() { return *start_; }
    QPushButton& StopButton() { return *stop_; }
    QPushButton& CloseButton() { return *close_; }

  signals:
    // The quick check has given the card back; mountPoint is where the system mounted it again
    // (empty when it did not).
    void returned(const QString& mountPoint);

  protected:
    void done(int result) override;

  private:
    struct CheckEnd;
    void OnStart();
    void OnStop();
    void StartQuick();
    void StartFull();
    void Run(std::function<void(CheckEnd&)> check);
    void CheckEnded(const CheckEnd& end);
    void ShowDone(std::uint64_t done, std::uint64_t total, const QString& format);
    // The time left, where it can be told yet.
    void ShowTimeLeft(const std::optional<double>& seconds);
    void ShowStatus(const FullCheckStatus& status);
    // Shows and says the verdict; warn: the card is not to be used.
    void ShowVerdict(const QString& said, bool warn);
    void SetControlsEnabled(bool enabled);

    WholeCard card_;
    std::string root_;
    CheckDialogServices services_;
    std::unique_ptr<QThread> checker_;
    std::shared_ptr<std::atomic<bool>> stopAsked_;
    bool closeWhenDone_ = false;

    QLabel* cardText_ = nullptr;
    QRadioButton* quick_ = nullptr;
    QRadioButton* full_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QLabel* warning_ = nullptr;
    QPlainTextEdit* verdict_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace ostra::ui
