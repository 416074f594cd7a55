#include "system/CommandLine.h"

#include <unistd.h>

namespace ostra {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

bool InputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool ErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

// A terminal here takes the program's bytes as they are.
void PrintToConsoleAsUtf8() {}

}  // namespace ostra
