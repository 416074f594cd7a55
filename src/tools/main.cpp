#include <exception>
#include <iostream>

#include "system/CommandLine.h"
#include "system/Interruption.h"
#include "tools/Command.h"

int main(int argc, char** argv) {
    // Paths are printed as UTF-8.
    ostra::PrintToConsoleAsUtf8();
    // Interrupted, the tool leaves nothing of a save behind.
    ostra::RemoveTemporaryOnInterrupt();
    try {
        return ostra::cli::RunCli(ostra::CommandLineArguments(argc, argv), std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "ostra-card: " << error.what() << "\n";
        return ostra::cli::kExitFailed;
    }
}
