#pragma once

#include <filesystem>
#include <string>

namespace ostra {

// Paths are UTF-8 inside the program on every system. These are the two ways across the
// system boundary: a std::filesystem::path (which on Windows holds UTF-16) and back. The wide
// Win32 forms are in NativePathWindows.h.
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8Path(const std::filesystem::path& path);

}  // namespace ostra
