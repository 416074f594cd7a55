#pragma once

#include <filesystem>
#include <string>

namespace ostra {

// Paths are UTF-8 inside the program on every system. These are the two ways across the
// system boundary: a std::filesystem::path (which on Windows holds UTF-16) and back.
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8Path(const std::filesystem::path& path);

#ifdef _WIN32
// The UTF-16 form the wide Win32 and C runtime calls take, and back.
std::wstring WidePath(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);
// The system's text for a Win32 error code, as UTF-8 (the ANSI rendering would garble a
// Cyrillic system's messages next to a UTF-8 path).
std::string SystemMessage(unsigned long code);
#endif

}  // namespace ostra
