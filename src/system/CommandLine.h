#pragma once

// What a console program (ostra-card) gets from the system at its start: its arguments and its
// console. CommandLineLinux.cpp and CommandLineWindows.cpp.

#include <string>
#include <vector>

namespace ostra {

// The arguments after the program's name, as UTF-8, as the program handles every text and
// path. Windows gives main() only the ANSI code page's rendering, which loses any character
// outside it (a Cyrillic folder on a Western system, or a euro sign on a Cyrillic one), so there
// the wide command line is read; elsewhere argv holds the bytes as they are.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Whether standard input (a question's answer) and standard error (progress) are terminals that
// a person is at, rather than files or pipes.
bool InputIsTerminal();
bool ErrorIsTerminal();

// Makes the console show what the program prints (paths among it) as UTF-8.
void PrintToConsoleAsUtf8();

}  // namespace ostra
