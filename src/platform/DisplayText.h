#pragma once

#include <QString>
#include <string>

namespace ostra {

// The core keeps every text as the bytes it read. For display: valid UTF-8 is shown as UTF-8,
// anything else as Windows code page 1251, the code page of the recorder's Cyrillic labels.
QString ToDisplay(const std::string& bytes);

// Text the user typed, as bytes for the core (UTF-8).
std::string FromDisplay(const QString& text);

}  // namespace ostra
