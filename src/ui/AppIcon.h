#pragma once

#include <QIcon>

namespace ostra::ui {

// The application's icon, drawn here: a memory card with a red recording dot.
QIcon AppIcon();

}  // namespace ostra::ui
