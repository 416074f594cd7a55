#pragma once

// The Win32 side of NativePath.h, for the Windows files of system/.

#include <string>

namespace ostra {

// The UTF-16 form the wide Win32 and C runtime calls take, and back.
std::wstring WidePath(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);
// The system's text for a Win32 error code, as UTF-8 (the ANSI rendering would garble a
// Cyrillic system's messages next to a UTF-8 path).
std::string SystemMessage(unsigned long code);

}  // namespace ostra
