#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "card/WholeCardFormat.h"
#include "image/CardWriter.h"
#include "platform/UserDialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;

namespace ostra::ui {

using WholeCardFormatter = std::function<WholeCardFormatted(
    const WholeCard& card, const FormatOptions& options, const FormatProgress& progress)>;

// What the dialog needs from the system; the main window passes its own, tests stand-ins.
struct FormatDialogServices {
    UserDialogs* dialogs = nullptr;
    WholeCardFormatter format;         // runs on a thread of its own
    std::function<ClockFields()> now;  // the volume's stamp, in local time
};

// "Format card": one card, named, formatted with the label, file system and erase the user
// picks, after the usual question. The format runs on a thread of its own; the window stays
// painted, and a close asked for meanwhile waits for its end.
class FormatDialog : public QDialog {
    Q_OBJECT

  public:
    FormatDialog(WholeCard card, FormatDialogServices services, QWidget* parent);
    ~FormatDialog() override;

    bool Formatting() const { return formatter_ != nullptr; }
    QLabel& CardText() { return *cardText_; }
    QLineEdit& Label() { return *label_; }
    QComboBox& FileSystem() { return *fileSystem_; }
    QCheckBox& Erase() { return *erase_; }
    QProgressBar& Progress() { return *progress_; }
    QPushButton& FormatButton() { return *format_; }
    QPushButton& CloseButton() { return *close_; }

  signals:
    // The format has ended, the card formatted; mountPoint is where the system mounted it
    // again (empty when it did not).
    void formatted(const QString& mountPoint);

  protected:
    void done(int result) override;

  private:
    struct FormatEnd;
    void OnFormat();
    FormatOptions Options() const;
    void FormatEnded(const FormatEnd& end);
    void ShowErased(std::uint64_t done, std::uint64_t total);
    void SetControlsEnabled(bool enabled);

    WholeCard card_;
    FormatDialogServices services_;
    std::unique_ptr<QThread> formatter_;
    bool closeWhenDone_ = false;

    QLabel* cardText_ = nullptr;
    QLineEdit* label_ = nullptr;
    QComboBox* fileSystem_ = nullptr;
    QCheckBox* erase_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* format_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace ostra::ui
