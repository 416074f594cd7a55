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

Phrase ProbeVerdictText(const ProbeReport& report) {
    const Phrase announced = SizeText(report.announcedBytes);
    const Phrase at = report.firstBadOffset ? SizeText(*report.firstBadOffset) : Phrase();
    Phrase verdict;
    switch (report.verdict) {
        case ProbeVerdict::Genuine:
            verdict = Say("card", "This card stores all the %1 it claims.").With(announced);
            break;
        case ProbeVerdict::Stopped:
            return Say("card",
                       "The check was stopped before it could tell; the card holds what it held.");
        case ProbeVerdict::Counterfeit:
            verdict = Say("card", "This card stores only %1 of the %2 it claims. %3")
                          .With(at, announced, PastWhatItStores(report.failure));
            break;
        case ProbeVerdict::Damaged:
            verdict = (report.failure == CardFailure::IoError
                           ? Say("card",
                                 "This card fails at %1 of its %2 (it reports an error there). "
                                 "Recordings there are lost. Do not use it.")
                           : Say("card",
                                 "This card fails at %1 of its %2 (what is written there does not "
                                 "come back). Recordings there are lost. Do not use it."))
                          .With(at, announced);
            break;
    }
    if (report.verdict == ProbeVerdict::Counterfeit && report.cacheBytes != 0) {
        verdict = Phrase::Untranslated("%1 %2").With(
            verdict, Say("card",
                         "Its controller keeps the last %1 written in a cache, which a quick "
                         "look would have taken for stored.")
                         .With(SizeText(report.cacheBytes)));
    }
    if (!report.notRestored.empty()) {
        return Phrase::Untranslated("%1 %2").With(
            verdict, Say("card",
                         "%1 of the places the check wrote could not be put back as "
                         "they were.")
                         .With(report.notRestored.size()));
    }
    return verdict;
}

std::vector<Phrase> ProbeNotes(const ProbeReport& report) {
    std::vector<Phrase> notes;
    for (const EarlierCheckPutBack& earlier : report.earlierChecks) {
        notes.push_back(
            earlier.failed.empty()
                ? Say("card",
                      "an earlier check of this card was cut short; the %1 sectors it had "
                      "overwritten were put back first")
                      .With(earlier.sectorsPutBack)
                : Say("card",
                      "an earlier check of this card was cut short; %1 sectors it had "
                      "overwritten were put back, %2 could not be, and %3 keeps them for "
                      "the next check")
                      .With(earlier.sectorsPutBack, earlier.failed.size(), earlier.journal));
    }
    return notes;
}

}  // namespace ostra
