#pragma once

#include <QString>
#include <string>

namespace ostra {

// The core keeps every text as the bytes it read. For display: valid UTF-8 is shown as UTF-8,
// anything else as Windows code page 1251, the code page of the recorder's Cyrillic labels.
QString ToDisplay(const std::string& bytes);

// Text the user typed, as bytes for the core (UTF-8).
std::string FromDisplay(const QString& text);

// A path as the program handles it: UTF-8 on Windows, the file system's own bytes elsewhere
// (UTF-8 on any current Linux), and back for display. A path is never read as code page 1251.
// DisplayTextLinux.cpp and DisplayTextWindows.cpp.
std::string PathBytes(const QString& path);
QString PathText(const std::string& path);

// A message that names a file: the text by the display rule, the path always as a path.
QString ToDisplayWithPath(const std::string& text, const std::string& path);

}  // namespace ostra
