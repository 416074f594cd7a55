#include "ui/ClockField.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTimeEdit>

#include "ui/HeardAs.h"

namespace ostra::ui {

namespace {

// Tab leaves the field instead of stepping through its sections.
template <class Edit>
class OneStopEdit : public Edit {
  public:
    using Edit::Edit;

  protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// Qt's own spin box object reports one constant value for a date or time field, so that a
// screen reader, which speaks a spin box when its value changes, falls silent after the first
// change. This one reports the moment shown (seconds into the day, or the day number) and
// reads its text from the field's edit line.
class ClockAccessible : public QAccessibleWidget,
                        public QAccessibleValueInterface,
                        public QAccessibleTextInterface {
  public:
    explicit ClockAccessible(QDateTimeEdit* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return Edit()->text();
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return Moment(Edit()->dateTime()); }
    QVariant minimumValue() const override { return Moment(Edit()->minimumDateTime()); }
    QVariant maximumValue() const override { return Moment(Edit()->maximumDateTime()); }
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& value) override {
        QDateTimeEdit* edit = Edit();
        if (IsTime()) {
            edit->setTime(QTime(0, 0).addSecs(value.toInt()));
        } else {
            edit->setDate(QDate::fromJulianDay(value.toLongLong()));
        }
    }

    // The text as the edit line shows it; Qt gives a spin box's edit line no accessible object
    // of its own.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && Line()->hasSelectedText()) {
            *start = Line()->selectionStart();
            *end = Line()->selectionEnd();
        }
    }
    int selectionCount() const override { return Line()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Line()->deselect(); }
    void setSelection(int, int start, int end) override {
        Line()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Line()->cursorPosition(); }
    void setCursorPosition(int position) override { Line()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        return Line()->text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Line()->text().size()); }
    QRect characterRect(int offset) const override {
        const QLineEdit* line = Line();
        const QFontMetrics metrics(line->font());
        const QString shown = line->text();
        const QRect inside = line->contentsRect();
        const int left = inside.left() + metrics.horizontalAdvance(shown.left(offset));
        const int width = offset < shown.size() ? metrics.horizontalAdvance(shown.at(offset)) : 0;
        const QRect local(left, inside.top(), width, inside.height());
        return QRect(line->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Line()->cursorPositionAt(Line()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

  private:
    QDateTimeEdit* Edit() const { return static_cast<QDateTimeEdit*>(widget()); }
    bool IsTime() const { return qobject_cast<QTimeEdit*>(widget()) != nullptr; }
    QVariant Moment(const QDateTime& at) const {
        return IsTime() ? QVariant(at.time().msecsSinceStartOfDay() / 1000)
                        : QVariant(at.date().toJulianDay());
    }
    QLineEdit* Line() const { return widget()->findChild<QLineEdit*>(); }
};

template <class Edit>
Edit* MakeField(QWidget* parent) {
    auto* edit = new OneStopEdit<Edit>(parent);
    HearAs(edit, [](QWidget* w) -> QAccessibleInterface* {
        return new ClockAccessible(static_cast<QDateTimeEdit*>(w));
    });
    return edit;
}

}  // namespace

void TickQuietly(QDateTimeEdit* field, const std::function<void()>& change) {
    MoveCaretQuietly(field, change);
}

QTimeEdit* MakeClockTime(QWidget* parent) {
    return MakeField<QTimeEdit>(parent);
}

QDateEdit* MakeClockDate(QWidget* parent) {
    return MakeField<QDateEdit>(parent);
}

}  // namespace ostra::ui
