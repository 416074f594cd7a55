#pragma once

class QTabBar;

namespace ostra::ui {

// A tab bar is, to assistive tools, its tabs and nothing else. Qt's own counts the bar's two
// scroll buttons (hidden while every tab fits) among its children, and a screen reader then says
// the first of eight tabs is "1 of 10". Call it before the bar's first tab is added.
void HearAsTabs(QTabBar* bar);

}  // namespace ostra::ui
