#pragma once

#include <functional>
#include <optional>
#include <string>

#include "image/CardWriter.h"
#include "system/CardEject.h"
#include "system/FileSystem.h"

namespace ostra {

// One card's write as the user asks for it: the image written, read back, and the card made
// safe to pull out. The window, `ostra-card write --card --eject` and each card of a run of
// many cards go through here, on a thread that may wait as long as the card and the system's
// eject (which may ask the user for a password) take.

// How a card is ejected: the system's EjectCard, or a test's stand-in.
using CardEjector = std::function<EjectOutcome(const std::string& root)>;

// Which outcomes of the write the card is ejected after. A run of many cards ejects a failed
// card as well, so that the user can take it out and go on with the next.
enum class EjectWhen { Never, Written, Always };

struct CardWriteOutcome {
    WriteOutcome write;
    std::optional<EjectOutcome> eject;  // when an eject was tried
};

// Writes the request (read back and verified, as WriteCardImage does), then ejects the card
// mounted at root when `when` says so. The writer has let go of the card by then.
CardWriteOutcome WriteCard(const WriteRequest& request, const std::string& root, EjectWhen when,
                           const CardEjector& eject, FileSystem& files,
                           const WriteProgress& progress = {});

// What the user is told after the success message: why the card could not be ejected; empty
// when it was, or when no eject was tried.
Phrase EjectProblem(const CardWriteOutcome& outcome);

}  // namespace ostra
