#pragma once

#include <QComboBox>

class QFocusEvent;

namespace ostra::ui {

// A template's drop-down list: it says when the user is about to open its list, so that its
// owner can fill it anew (the drive list then finds a card put in after start-up), and its open
// list is read from the entry it stands on.
// Its box is often narrower than its entries (a card's label, size and mount point): the box
// shows an entry's start, however the entry came there; its open list is as wide as its widest
// entry; and the whole entry chosen is its tooltip and its description to assistive tools.
class DropDownList : public QComboBox {
    Q_OBJECT

  public:
    explicit DropDownList(QWidget* parent = nullptr);
    void showPopup() override;

  signals:
    void aboutToShowPopup();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    void ShowEntryStart();
    void DescribeEntry();
    void FitListToEntries();
};

}  // namespace ostra::ui
