#include "system/CommandLine.h"

namespace ostra {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

// A terminal here takes the program's bytes as they are.
void PrintToConsoleAsUtf8() {}

}  // namespace ostra
