#pragma once

#include "tools/Command.h"

namespace ostra::cli {

// ostra-card provision: the window's "Write every card put in" without the window. Waits for
// cards, writes each one that is put in, reads it back and ejects it, with one log row each.
class ProvisionCommand : public Command {
  public:
    const char* Name() const override { return "provision"; }
    const char* Usage() const override;
    int Execute(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) override;
};

}  // namespace ostra::cli
