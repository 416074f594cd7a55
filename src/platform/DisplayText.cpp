#include "platform/DisplayText.h"

#include <QFile>

#include "config/TextEncoding.h"

namespace ostra {

QString ToDisplay(const std::string& bytes) {
    return QString::fromStdString(TextAsUtf8(bytes));
}

std::string FromDisplay(const QString& text) {
    return text.toUtf8().toStdString();
}

std::string PathBytes(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString PathText(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
#ifdef Q_OS_WIN
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
}

QString ToDisplayWithPath(const std::string& text, const std::string& path) {
    return ToDisplay(text) + PathText(path);
}

}  // namespace ostra
