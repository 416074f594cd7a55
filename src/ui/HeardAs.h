#pragma once

class QAccessibleInterface;
class QWidget;

namespace ostra::ui {

// Makes the object through which assistive tools see a widget.
using AccessibleMaker = QAccessibleInterface* (*)(QWidget* widget);

// Assistive tools see widget through the object maker makes, where Qt's own would tell them
// less than the screen shows. Call it before the widget's first text or state change: the
// first change they are told of makes the object, and it is kept.
void HearAs(QWidget* widget, AccessibleMaker maker);

// A widget that holds others under one name (the profile tabs and their page): heard as a
// group of that name when the focus enters it.
void HearAsGroup(QWidget* widget);

}  // namespace ostra::ui
