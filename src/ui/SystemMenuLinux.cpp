#include "ui/SystemMenu.h"

#include <QByteArray>

namespace ostra::ui {

const bool kHasSystemMenu = false;

void AddToSystemMenu(QWidget*, const std::vector<std::pair<unsigned, QString>>&) {}

unsigned SystemMenuCommand(const QByteArray&, void*) {
    return 0;
}

bool IsDeviceChange(const QByteArray&, void*) {
    return false;
}

}  // namespace ostra::ui
