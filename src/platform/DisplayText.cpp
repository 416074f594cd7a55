#include "platform/DisplayText.h"

#include "config/TextEncoding.h"

namespace ostra {

QString ToDisplay(const std::string& bytes) {
    return QString::fromStdString(TextAsUtf8(bytes));
}

std::string FromDisplay(const QString& text) {
    return text.toUtf8().toStdString();
}

QString ToDisplayWithPath(const std::string& text, const std::string& path) {
    return ToDisplay(text) + PathText(path);
}

}  // namespace ostra
