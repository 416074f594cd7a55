#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/CardLog.h"
#include "card/CardRun.h"
#include "platform/UserDialogs.h"
#include "system/FileSystem.h"
#include "system/MountTable.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

namespace ostra::ui {

// What the dialog needs from the system; the main window passes its own, tests scripted ones.
struct CardRunServices {
    UserDialogs* dialogs = nullptr;
    std::function<std::vector<Drive>()> findDrives;
    FileSystem* files = nullptr;  // used by several cards' writes at once
    const char* mountTable = kMountTable;
    std::string logFolder;  // where the log goes unless the user says otherwise
    // "Format each card first": a card found whole from its root and formatted so; on the
    // card's thread.
    std::function<WholeCardFormatted(const std::string& root, const FormatOptions& options)>
        formatCard;
    // "Check each card first (quick)": a card found whole from its root and probed; on the
    // card's thread.
    std::function<WholeCardProbed(const std::string& root)> checkCard;
};

// "Write every card put in": a run of many cards with the main window's profiles and choices.
// The user picks the log and an optional number of cards and starts; after one confirmation
// every card put in from then on is written, read back and ejected, each on a thread of its
// own, with a row that follows it and a count; the cards that were there before are left
// alone. Stop (or closing) ends the run once the cards on their way are done.
class CardRunDialog : public QDialog {
    Q_OBJECT

  public:
    CardRunDialog(CardJob job, CardRunServices services, QWidget* parent);
    ~CardRunDialog() override;

    bool Running() const { return run_.has_value() && !ended_; }
    QTreeWidget& Rows() { return *rows_; }
    QLabel& Count() { return *count_; }
    QLineEdit& LogPath() { return *logPath_; }
    QSpinBox& Target() { return *target_; }
    QCheckBox& FormatFirst() { return *formatFirst_; }
    QCheckBox& CheckFirst() { return *checkFirst_; }
    QPushButton& StartStop() { return *startStop_; }

  public slots:
    // Reads the cards anew and takes those that were put in: on every mount change.
    void LookForCards();

  protected:
    void done(int result) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void OnStartStop();
    bool Start();
    void StartCard(const CardRun::Arrival& arrival);
    void ShowProgress(QTreeWidgetItem* row, std::uint64_t done, std::uint64_t total);
    void CardEnded(QTreeWidgetItem* row, const CardRecord& record);
    void EndWhenDone();
    void ShowCount();
    // Says a row's new state to assistive tools.
    void Announce(QTreeWidgetItem* row);

    CardJob job_;
    CardRunServices services_;
    std::optional<CardRun> run_;
    std::optional<CardLog> log_;
    bool stopping_ = false;
    bool ended_ = false;
    bool closeWhenDone_ = false;
    std::map<QTreeWidgetItem*, std::unique_ptr<QThread>> working_;

    QLineEdit* logPath_ = nullptr;
    QSpinBox* target_ = nullptr;
    QCheckBox* formatFirst_ = nullptr;
    QCheckBox* checkFirst_ = nullptr;
    QPushButton* startStop_ = nullptr;
    QTreeWidget* rows_ = nullptr;
    QLabel* count_ = nullptr;
};

}  // namespace ostra::ui
