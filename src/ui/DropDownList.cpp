#include "ui/DropDownList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

#include "ui/HeardAs.h"

namespace ostra::ui {

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    view()->installEventFilter(this);
    // Whatever sets the edit field's text (an entry chosen by key, mouse or an assistive tool,
    // the list filled anew) leaves the caret at its end, and the field scrolls there. Text the
    // user types is theirs.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!lineEdit()->isModified()) {
            ShowEntryStart();
        }
        DescribeEntry();
    });
    // Choosing the entry that is already chosen sets its text again, without a change.
    connect(this, &QComboBox::activated, this, [this] {
        ShowEntryStart();
        DescribeEntry();
    });
    connect(this, &QComboBox::currentIndexChanged, this, &DropDownList::DescribeEntry);
    // The open list follows its entries while it is open, too.
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model(), changed, this, &DropDownList::FitListToEntries);
    }
    connect(model(), &QAbstractItemModel::dataChanged, this, &DropDownList::FitListToEntries);
}

void DropDownList::showPopup() {
    // Opening the list (and filling it anew) takes the selection Tab made from the field: no
    // move of the user's, and a screen reader would say "Text unselected" as the list opens.
    MoveCaretQuietly(this, [this] {
        emit aboutToShowPopup();
        FitListToEntries();
        QComboBox::showPopup();
    });
    // The open list stands on an entry, so that the arrows start there: without a selection
    // ("Empty"), on the first.
    QAbstractItemView* entries = view();
    if (!entries->currentIndex().isValid() && count() > 0) {
        entries->setCurrentIndex(model()->index(0, modelColumn(), rootModelIndex()));
    }
}

// The caret at the start, so that the field shows the entry's start. It is no move of the
// user's: assistive tools are not told of it, as they were told of the new text.
void DropDownList::ShowEntryStart() {
    QLineEdit* edit = lineEdit();
    if (edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
        return;
    }
    MoveCaretQuietly(edit, [edit] {
        if (edit->hasSelectedText() && edit->selectedText() == edit->text()) {
            // All selected (as Tab selects it): still all, with the caret at the start.
            edit->setSelection(static_cast<int>(edit->text().size()),
                               -static_cast<int>(edit->text().size()));
        } else {
            edit->setCursorPosition(0);
        }
    });
}

// The whole entry chosen, which the box may cut off. Nothing is chosen while the field holds
// other text than the entry, nor by an entry that stands for nothing (without data, as the
// drive list's "Empty").
void DropDownList::DescribeEntry() {
    const int at = currentIndex();
    const bool chosen = at >= 0 && itemData(at).isValid() && lineEdit()->text() == itemText(at);
    const QString whole = chosen ? itemText(at) : QString();
    setToolTip(whole);
    setAccessibleDescription(whole);
}

void DropDownList::FitListToEntries() {
    QAbstractItemView* entries = view();
    int widest = entries->sizeHintForColumn(modelColumn());
    if (count() > maxVisibleItems()) {
        widest += entries->verticalScrollBar()->sizeHint().width();
    }
    entries->setMinimumWidth(std::max(widest, 0) + 2 * entries->frameWidth());
}

void DropDownList::focusInEvent(QFocusEvent* event) {
    // Tab selects the whole field, as it does an edit field, and the caret goes to its end.
    // Assistive tools hear of that selection before they hear of the focus: a screen reader
    // read the entry as selected text and then again with the box. The box's focus says it.
    MoveCaretQuietly(this, [this, event] { QComboBox::focusInEvent(event); });
    const QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText() && edit->selectedText() == edit->text()) {
        ShowEntryStart();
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
