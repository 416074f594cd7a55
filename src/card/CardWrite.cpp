/*
 * Runs one card's write and then its eject on the calling thread, keeping the two results apart so
 * that a refused eject leaves the write's result as it was.
 */
#include "card/CardWrite.h"

namespace ostra {

CardWriteOutcome WriteCard(const WriteRequest& request, const std::string& root, EjectWhen when,
                           const CardEjector& eject, FileSystem& files,
                           const WriteProgress& progress) {
    CardWriteOutcome outcome;
    outcome.write = WriteCardImage(request, files, progress);
    // With Written, a failed write leaves outcome.eject unset, which EjectProblem turns into an
    // empty phrase.
    if (when == EjectWhen::Always || (when == EjectWhen::Written && outcome.write.written)) {
        outcome.eject = eject(root);
    }
    return outcome;
}

Phrase EjectProblem(const CardWriteOutcome& outcome) {
    return outcome.eject && !outcome.eject->ejected ? EjectFailedMessage(*outcome.eject) : Phrase();
}

}  // namespace ostra
