#pragma once

#include <string>
#include <vector>

#include "card/CardProbe.h"
#include "system/WholeCard.h"

namespace ostra {

// A physical card probed from what the user named: the window, `ostra-card check` and a run of
// many cards go through here. FindWholeCard(card, CardTask::Check) says which card it is.

struct WholeCardProbed {
    ProbeReport report;
    CardReturned returned;  // where the system mounted the card's volume again
};

// Unmounts the card, opens it whole, probes it and gives it back to the system, which mounts
// its volume again. CardRefused when it cannot be opened.
WholeCardProbed ProbeWholeCard(const WholeCard& card, const ProbeOptions& options,
                               const ProbeProgress& progress = {});

// The verdict in the words of someone who only wants to record: what the card stores, what
// becomes of recordings past that, and whether to use it.
Phrase ProbeVerdictText(const ProbeReport& report);

// What else the user is told after a probe: what earlier checks of the card, cut short, had
// left on it and was put back first.
std::vector<Phrase> ProbeNotes(const ProbeReport& report);

}  // namespace ostra
