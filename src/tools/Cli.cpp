#include <memory>
#include <ostream>

#include "Version.h"
#include "tools/CheckCommand.h"
#include "tools/Command.h"
#include "tools/ExportCommand.h"
#include "tools/FormatCommand.h"
#include "tools/InspectCommand.h"
#include "tools/ProvisionCommand.h"
#include "tools/WriteCommand.h"

namespace ostra::cli {

namespace {

void PrintUsage(std::ostream& out, const std::vector<std::unique_ptr<Command>>& commands) {
    out << "usage: ostra-card COMMAND ...\n       ostra-card --version\n\n";
    for (const auto& command : commands) {
        out << "  " << command->Usage() << "\n";
    }
    out << "\nExit status: 0 success, 1 the operation failed (or inspect found problems), "
           "2 usage error.\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<InspectCommand>());
    commands.push_back(std::make_unique<WriteCommand>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<ProvisionCommand>());
    commands.push_back(std::make_unique<FormatCommand>());
    commands.push_back(std::make_unique<CheckCommand>());
    if (args.empty()) {
        err << "ostra-card: no command given (see ostra-card --help)\n";
        return kExitUsage;
    }
    if (args[0] == "--version") {
        out << "ostra-card " << OSTRA_VERSION << "\n";
        return kExitOk;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(out, commands);
        return kExitOk;
    }
    for (const auto& command : commands) {
        if (args[0] != command->Name()) {
            continue;
        }
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        for (const std::string& arg : rest) {
            if (arg == "--help") {
                out << "usage: ostra-card " << command->Usage() << "\n";
                return kExitOk;
            }
        }
        try {
            return command->Execute(rest, out, err);
        } catch (const UsageError& usage) {
            err << "ostra-card: " << usage.message << " (see ostra-card --help)\n";
            return kExitUsage;
        }
    }
    err << "ostra-card: unknown command " << args[0] << " (see ostra-card --help)\n";
    return kExitUsage;
}

}  // namespace ostra::cli
