#include "card/WholeCardCheck.h"

#include <memory>

#include "system/RemovableDrives.h"

namespace ostra {

WholeCardProbed ProbeWholeCard(const WholeCard& card, const ProbeOptions& options,
                               const ProbeProgress& progress) {
    const std::unique_ptr<OpenedCard> opened = OpenWholeCard(card);
    WholeCardProbed done;
    done.report = ProbeCard(opened->Device(), options, progress);
    done.returned = opened->Return(card.volumeId);
    return done;
}

std::string ProbeVerdictText(const ProbeReport& report) {
    const std::string announced = SizeText(report.announcedBytes);
    const std::string at = report.firstBadOffset ? SizeText(*report.firstBadOffset) : "";
    std::string text;
    switch (report.verdict) {
        case ProbeVerdict::Genuine:
            text = "This card stores all the " + announced + " it claims.";
            break;
        case ProbeVerdict::Stopped:
            return "The check was stopped before it could tell; the card holds what it held.";
        case ProbeVerdict::Counterfeit:
            text = "This card stores only " + at + " of the " + announced + " it claims. " +
                   (report.failure == CardFailure::Wraps
                        ? "Recordings past that are written over earlier ones."
                        : "Recordings past that are lost.") +
                   " Do not use it.";
            break;
        case ProbeVerdict::Damaged:
            text = "This card fails at " + at + " of its " + announced + " (" +
                   (report.failure == CardFailure::IoError
                        ? "it reports an error there"
                        : "what is written there does not come back") +
                   "). Recordings there are lost. Do not use it.";
            break;
    }
    if (!report.notRestored.empty()) {
        text += " ";
        text += std::to_string(report.notRestored.size());
        text += " of the places the check wrote could not be put back as they were.";
    }
    return text;
}

}  // namespace ostra
