#pragma once

// What Interruption.cpp leaves to each system, in InterruptionLinux.cpp and
// InterruptionWindows.cpp, and what it gives them. Internal to system/.

#include <filesystem>
#include <string>

namespace ostra::interruption {

// A character of the names the system's own calls take: wchar_t on Windows, char elsewhere.
using NameChar = std::filesystem::path::value_type;

// path (UTF-8) as the system's calls take it.
std::basic_string<NameChar> SystemName(const std::string& path);

// Removes the file; safe at any moment, in a signal handler too.
void RemoveFile(const NameChar* name);

// Removes the noted temporary file, if any; what the system's interruption handler calls.
void RemoveNoted();

// Notes that signal asked the program to stop; false when one had already asked, and the
// program is to end now. Safe at any moment.
bool NoteStop(int signal);

}  // namespace ostra::interruption
