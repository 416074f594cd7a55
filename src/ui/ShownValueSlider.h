#pragma once

class QLabel;
class QSlider;
class QWidget;

namespace ostra::ui {

// A slider whose value the screen shows beside it in other units (the motion sensitivity as a
// percentage of its 2 to 128 steps) is heard in those units: to assistive tools its value is
// the number that label shows, so that what is heard is what is seen.
// The template's sliders are made here, so that assistive tools can be given that value.
QSlider* MakeHeardSlider(QWidget* parent);
void HearValueAsShown(QSlider* slider, QLabel* shown);

}  // namespace ostra::ui
