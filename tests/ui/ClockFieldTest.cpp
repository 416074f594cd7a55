#include "ui/ClockField.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEvent>
#include <QLineEdit>
#include <QTime>
#include <QTimeEdit>
#include <QWidget>

#include <utility>
#include <vector>

namespace ostra {
namespace {

// What assistive tools were told, as (event type, the object it came from).
std::vector<std::pair<QAccessible::Event, QObject*>> told;

void Record(QAccessibleEvent* event) {
    told.emplace_back(event->type(), event->object());
}

// The handler in force now. (Qt tells a handler only while an assistive tool listens, which the
// offscreen platform never has, so the events are handed to it here as Qt would hand them.)
QAccessible::UpdateHandler Current() {
    const QAccessible::UpdateHandler now = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(now);
    return now;
}

// A screen reader that hears a caret move in the field the focus is arriving at takes it for
// the focus itself and says only the selected hour: while the clock ticks, the field's new text
// is told, never its caret or selection; everything else is told as ever.
TEST(ClockFieldTest, ATickTellsTheNewTextButNotTheFieldsCaret) {
    QWidget window;
    QTimeEdit* field = ui::MakeClockTime(&window);
    auto* other = new QLineEdit(&window);
    QLineEdit* line = field->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&Record);
    told.clear();

    ui::TickQuietly(field, [&] {
        field->setTime(QTime(10, 0, 2));
        QAccessibleTextCursorEvent caret(line, 8);
        QAccessibleTextSelectionEvent selection(field, 0, 2);
        QAccessibleTextUpdateEvent text(field, 0, QStringLiteral("10:00:01"),
                                        QStringLiteral("10:00:02"));
        QAccessibleTextCursorEvent elsewhere(other, 1);
        for (QAccessibleEvent* event :
             std::vector<QAccessibleEvent*>{&caret, &selection, &text, &elsewhere}) {
            Current()(event);
        }
    });
    EXPECT_EQ(told, (std::vector<std::pair<QAccessible::Event, QObject*>>{
                        {QAccessible::TextUpdated, field}, {QAccessible::TextCaretMoved, other}}));
    EXPECT_EQ(field->time(), QTime(10, 0, 2));
    // Afterwards the handler that was there before is in force again.
    EXPECT_EQ(QAccessible::installUpdateHandler(before), &Record);
}

}  // namespace
}  // namespace ostra
