#pragma once

#include <string>
#include <vector>

#include "card/CardProbe.h"
#include "card/FullCheck.h"
#include "tools/Command.h"

namespace ostra::cli {

// What ostra-card check was asked to do.
struct CheckArguments {
    std::string card;  // a card's device or mount point, or an image file
    bool json = false;
    bool full = false;  // the card's free space filled and read back, not the quick probe
};

// The arguments after "check"; UsageError when they say no one thing.
CheckArguments ParseCheckArguments(const std::vector<std::string>& args);

// What a check found, said on out (JSON or text) with the time it took; the exit status: kExitOk
// only for a card that stores all it claims (for the full check, one it could fill at all).
int ReportProbe(const std::string& card, const ProbeReport& report, double seconds, bool json,
                std::ostream& out);
int ReportFullCheck(const std::string& root, const FullCheckReport& report, double seconds,
                    bool json, std::ostream& out, std::ostream& err);

// ostra-card check: is the card what it claims? The quick probe over the whole card, which
// leaves every byte as it was, or the full check of its free space, which leaves no file.
class CheckCommand : public Command {
  public:
    const char* Name() const override { return "check"; }
    const char* Usage() const override;
    int Execute(const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) override;
};

}  // namespace ostra::cli
