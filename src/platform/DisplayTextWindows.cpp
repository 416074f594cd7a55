#include "platform/DisplayText.h"

namespace ostra {

std::string PathBytes(const QString& path) {
    return path.toUtf8().toStdString();
}

QString PathText(const std::string& path) {
    return QString::fromUtf8(QByteArray::fromStdString(path));
}

}  // namespace ostra
