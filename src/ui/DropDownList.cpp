#include "ui/DropDownList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QPointer>

namespace ostra::ui {

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    view()->installEventFilter(this);
}

void DropDownList::showPopup() {
    emit aboutToShowPopup();
    QComboBox::showPopup();
    // The open list stands on an entry, so that the arrows start there: without a selection
    // ("Empty"), on the first.
    QAbstractItemView* entries = view();
    if (!entries->currentIndex().isValid() && count() > 0) {
        entries->setCurrentIndex(model()->index(0, modelColumn(), rootModelIndex()));
    }
}

bool DropDownList::eventFilter(QObject* watched, QEvent* event) {
    // Qt tells assistive tools that the opened list has the focus, not which entry: a screen
    // reader then says how many entries there are and none of them. Once the list has taken
    // the focus, the entry it stands on is the focus.
    if (watched == view() && event->type() == QEvent::FocusIn) {
        QPointer<QAbstractItemView> entries = view();
        QMetaObject::invokeMethod(
            this,
            [entries] {
                if (entries == nullptr || !entries->hasFocus() ||
                    !entries->currentIndex().isValid()) {
                    return;
                }
                QAccessibleEvent focus(entries.data(), QAccessible::Focus);
                focus.setChild(entries->currentIndex().row());
                QAccessible::updateAccessibility(&focus);
            },
            Qt::QueuedConnection);
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace ostra::ui
