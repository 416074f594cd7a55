#pragma once

class QPushButton;

namespace ostra::ui {

// A push button that flips a setting and shows it in its text (the clock correction's "+" and
// "-") is, to assistive tools, a two-state control named for one side ("Correction minus",
// checked or not): each press is heard the moment it happens, where a changed name would go
// unspoken.
void HearAsToggle(QPushButton* button);
void SetHeardPressed(QPushButton* button, bool pressed);

}  // namespace ostra::ui
