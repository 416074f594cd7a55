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

void PrintToConsoleAsUtf8() {
    SetConsoleOutputCP(CP_UTF8);
}

}  // namespace ostra
