#pragma once

class QDateEdit;
class QTimeEdit;
class QWidget;

namespace ostra::ui {

// The clock's time and date fields, as a user of the platform's own date fields expects them:
// one Tab stop each, with the arrows moving between hours, minutes and seconds (or day, month
// and year). To assistive tools their value is the moment they show, so that every change is
// heard as the text on the screen.
QTimeEdit* MakeClockTime(QWidget* parent);
QDateEdit* MakeClockDate(QWidget* parent);

}  // namespace ostra::ui
