#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ostra::cli {

// Exit statuses of ostra-card.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A usage error: the one-line text says what was wrong.
struct UsageError {
    std::string message;
};

// One subcommand of ostra-card.
class Command {
  public:
    virtual ~Command() = default;
    virtual const char* Name() const = 0;
    virtual const char* Usage() const = 0;
    // Runs with the arguments after the subcommand's name. Throws UsageError for bad arguments.
    virtual int Execute(const std::vector<std::string>& args, std::ostream& out,
                        std::ostream& err) = 0;
};

// Runs ostra-card with its whole argument list (without the program name).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostra::cli
