#pragma once

#include <QComboBox>

namespace ostra::ui {

// A template's drop-down list: it says when the user is about to open its list, so that its
// owner can fill it anew (the drive list then finds a card put in after start-up), and its open
// list is read from the entry it stands on.
class DropDownList : public QComboBox {
    Q_OBJECT

  public:
    explicit DropDownList(QWidget* parent = nullptr);
    void showPopup() override;

  signals:
    void aboutToShowPopup();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ostra::ui
