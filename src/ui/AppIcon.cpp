#include "ui/AppIcon.h"

namespace ostra::ui {

QIcon AppIcon() {
    // Rendered at build time from data/ostramanager.svg, the desktop icon's source too.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/ostramanager-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace ostra::ui
