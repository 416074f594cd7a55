#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "system/Interruption.h"
#include "tools/Command.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include "system/NativePath.h"
#endif

namespace {

// The arguments as UTF-8, as the program handles every text and path. Windows gives main()
// only the ANSI code page's rendering, which loses any character outside it (a Cyrillic folder
// on a Western system, or a euro sign on a Cyrillic one), so the wide command line is read.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), length, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
#else
    return {argv + 1, argv + argc};
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Paths are printed as UTF-8.
    SetConsoleOutputCP(CP_UTF8);
#endif
    // Interrupted, the tool leaves nothing of a save behind.
    ostra::RemoveTemporaryOnInterrupt();
    try {
        return ostra::cli::RunCli(Arguments(argc, argv), std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "ostra-card: " << error.what() << "\n";
        return ostra::cli::kExitFailed;
    }
}
