#pragma once

#include <functional>

class QDateEdit;
class QDateTimeEdit;
class QTimeEdit;
class QWidget;

namespace ostra::ui {

// The clock's time and date fields, as a user of the platform's own date fields expects them:
// one Tab stop each, with the arrows moving between hours, minutes and seconds (or day, month
// and year). To assistive tools their value is the moment they show, so that every change is
// heard as the text on the screen.
QTimeEdit* MakeClockTime(QWidget* parent);
QDateEdit* MakeClockDate(QWidget* parent);

// Runs change, which sets the field as the clock ticks, without telling assistive tools that
// the field's caret moved. A screen reader takes a caret that moves in the field the focus is
// arriving at for the focus itself, and then says only the selected hour instead of the field:
// a tick a moment before Tab reaches the field would otherwise do that.
void TickQuietly(QDateTimeEdit* field, const std::function<void()>& change);

}  // namespace ostra::ui
