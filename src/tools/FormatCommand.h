#pragma once

#include <functional>
#include <optional>
#include <string>

#include "card/FormatPlan.h"
#include "tools/Command.h"

namespace ostra::cli {

// What ostra-card format was asked to do.
struct FormatArguments {
    std::string card;  // a card's device or mount point, or an image file
    std::string label;
    FileSystemChoice fileSystem = FileSystemChoice::Auto;
    bool erase = false;
    bool yes = false;  // asked beforehand: no question
};

// The arguments after "format"; UsageError when they say no one thing.
FormatArguments ParseFormatArguments(const std::vector<std::string>& args);

// Asks the user the question; nullopt when there is no one to ask (no terminal).
using AskUser = std::function<std::optional<bool>(const std::string& question)>;

// ostra-card format: a card laid out as the SD rules give for its capacity, as one partition
// and one file system, after the user confirmed.
class FormatCommand : public Command {
  public:
    // Asks on the terminal, when standard input is one.
    FormatCommand();
    explicit FormatCommand(AskUser ask) : ask_(std::move(ask)) {}

    const char* Name() const override { return "format"; }
    const char* Usage() const override;
    int Execute(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) override;

  private:
    AskUser ask_;
};

}  // namespace ostra::cli
