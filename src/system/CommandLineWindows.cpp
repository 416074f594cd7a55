#include <windows.h>

#include <shellapi.h>

#include "system/CommandLine.h"
#include "system/NativePathWindows.h"

namespace ostra {

std::vector<std::string> CommandLineArguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        args.push_back(Utf8FromWide(wide[i]));
    }
    LocalFree(wide);
    return args;
}

// A console's handle has a console mode; a file, a pipe or NUL has none (the C runtime's isatty
// counts NUL as a terminal).
bool InputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool ErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void PrintToConsoleAsUtf8() {
    SetConsoleOutputCP(CP_UTF8);
}

}  // namespace ostra
