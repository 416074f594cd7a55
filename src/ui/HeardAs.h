#pragma once

#include <functional>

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

// Runs change without telling assistive tools of the caret and selection moves it makes in
// widget or the widgets inside it; everything else is told as ever. For moves no user made (a
// clock tick, the program placing the caret): a screen reader takes a caret move in the focus
// for the user's own and reads from the caret again.
void MoveCaretQuietly(QWidget* widget, const std::function<void()>& change);

}  // namespace ostra::ui
