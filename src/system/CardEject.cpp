// What every system shares of the eject: asking a busy card again, and telling the user why a
// written card could not be ejected. The system calls live in CardEjectLinux.cpp and
// CardEjectWindows.cpp.
#include "system/CardEject.h"

#include <chrono>
#include <thread>

namespace ostra {

std::string WithoutSeparator(std::string root) {
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) {
        root.pop_back();
    }
    return root;
}

EjectOutcome AskWhileBusy(const std::function<EjectOutcome()>& eject) {
    constexpr int kTries = 6;
    constexpr std::chrono::milliseconds kPause{400};
    EjectOutcome outcome = eject();
    for (int again = 1; again < kTries && !outcome.ejected && outcome.cause == EjectFailure::Busy;
         ++again) {
        std::this_thread::sleep_for(kPause);
        outcome = eject();
    }
    return outcome;
}

namespace {

// A handful of names tells the user where to look; a whole process table would not.
Phrase UsersList(const std::vector<std::string>& users) {
    constexpr std::size_t kShown = 5;
    std::string list;
    for (std::size_t i = 0; i < users.size() && i < kShown; ++i) {
        list += (i == 0 ? "" : ", ") + users[i];
    }
    if (users.size() > kShown) {
        return Say("system", "%1 and %2 more").With(list, users.size() - kShown);
    }
    return Phrase::Verbatim(list);
}

Phrase WhyNotEjected(const EjectOutcome& outcome) {
    switch (outcome.cause) {
        case EjectFailure::NotAllowed:
            return Say("system",
                       "you may not eject this card here (the system says: %1).\nEject it from "
                       "the file manager or the desktop's disk menu, which can ask for a "
                       "password, before you pull it out.")
                .With(outcome.reason);
        case EjectFailure::Busy:
            if (outcome.users.empty()) {
                return Say("system",
                           "another program still uses it (the system says: %1).\nClose "
                           "anything that uses the card, then eject it with the system's own "
                           "command before you pull it out.")
                    .With(outcome.reason);
            }
            return Say("system",
                       "it is in use by %1.\nClose these programs (or leave the card's folders "
                       "in them), then eject the card with the system's own command before you "
                       "pull it out.")
                .With(UsersList(outcome.users));
        case EjectFailure::NoDiskService:
        case EjectFailure::NoSystemBus:
            return Say("system",
                       "%1.\nUnmount the card with the system's own command before you pull it "
                       "out.")
                .With(outcome.reason);
        case EjectFailure::Other:
            break;
    }
    return Say("system", "%1.\nEject it with the system's own command before you pull it out.")
        .With(outcome.reason);
}

}  // namespace

Phrase EjectFailedMessage(const EjectOutcome& outcome) {
    return Say("system", "The card was written, but it could not be ejected: %1")
        .With(WhyNotEjected(outcome));
}

}  // namespace ostra
