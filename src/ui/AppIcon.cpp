#include "ui/AppIcon.h"

#include <QImageReader>
#include <QPixmap>

namespace ostra::ui {

QIcon AppIcon() {
    // Rendered at build time from data/ostramanager.svg, the desktop icon's source too. Built
    // once and shared, so each size is decoded a single time; read as PNG outright, since a
    // reader left to guess the format first loads every image plugin there is; kept in the
    // form it is read in, which X11 takes for the window's icon, every size, as the window
    // appears. Never freed: a static's pixmaps would go after the application object.
    static const QIcon* const icon = [] {
        auto* built = new QIcon;
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QImageReader reader(QStringLiteral(":/icons/ostramanager-%1.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            built->addPixmap(QPixmap::fromImage(reader.read(), Qt::NoFormatConversion));
        }
        return built;
    }();
    return *icon;
}

}  // namespace ostra::ui
