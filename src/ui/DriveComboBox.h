#pragma once

#include <QComboBox>

namespace ostra::ui {

// A drop-down that says when the user is about to open its list, so the list can be filled
// anew: a card put in after start-up is then found.
class DriveComboBox : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    void showPopup() override {
        emit aboutToShowPopup();
        QComboBox::showPopup();
    }

  signals:
    void aboutToShowPopup();
};

}  // namespace ostra::ui
