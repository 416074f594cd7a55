#pragma once

#include <string>

#include "image/ImageInspection.h"
#include "tools/Command.h"

namespace ostra::cli {

// ostra-card inspect FILE [--json]: what an image holds, sector by sector.
class InspectCommand : public Command {
  public:
    const char* Name() const override { return "inspect"; }
    const char* Usage() const override;
    int Execute(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) override;
};

std::string ReportText(const std::string& path, const ImageReport& report);
std::string ReportJson(const std::string& path, const ImageReport& report);

}  // namespace ostra::cli
