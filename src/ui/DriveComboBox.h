#pragma once

#include <QComboBox>

namespace ostra::ui {

// A drop-down that says when the user is about to open its list, so the list can be filled
// anew: a card put in after start-up is then found.
class DriveComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit DriveComboBox(QWidget* parent = nullptr);
    void showPopup() override;

  signals:
    void aboutToShowPopup();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ostra::ui
