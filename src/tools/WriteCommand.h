#pragma once

#include "tools/Command.h"

namespace ostra::cli {

// ostra-card write: the main window's card and save commands without the window.
class WriteCommand : public Command {
  public:
    const char* Name() const override { return "write"; }
    const char* Usage() const override;
    int Execute(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) override;
};

}  // namespace ostra::cli
