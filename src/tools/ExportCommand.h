#pragma once

#include "tools/Command.h"

namespace ostra::cli {

// ostra-card export: the eight profiles as a JSON document, to be read, compared, kept in
// version control, edited and written back with write --profiles.
class ExportCommand : public Command {
  public:
    const char* Name() const override { return "export"; }
    const char* Usage() const override;
    int Execute(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) override;
};

}  // namespace ostra::cli
