#include <exception>
#include <iostream>

#include "tools/Command.h"

int main(int argc, char** argv) {
    try {
        return ostra::cli::RunCli({argv + 1, argv + argc}, std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "ostra-card: " << error.what() << "\n";
        return ostra::cli::kExitFailed;
    }
}
