#include <gtest/gtest.h>

#include <chrono>

#include "system/CardEject.h"

namespace ostra {
namespace {

// A busy card is asked again for a short while (an indexer lets go), and no longer.
TEST(CardEject, BusyIsAskedAgainForAShortWhile) {
    for (const int busyAnswers : {0, 2, 100}) {
        SCOPED_TRACE(busyAnswers);
        int asked = 0;
        const auto began = std::chrono::steady_clock::now();
        const EjectOutcome outcome = AskWhileBusy([&] {
            return ++asked <= busyAnswers ? EjectOutcome::Failed("busy", EjectFailure::Busy)
                                          : EjectOutcome::Done();
        });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (busyAnswers < 100) {
            EXPECT_TRUE(outcome.ejected);
            EXPECT_EQ(asked, busyAnswers + 1);
        } else {
            EXPECT_FALSE(outcome.ejected);
            EXPECT_GT(asked, 2);
            EXPECT_GT(seconds, 1.0);
        }
        EXPECT_LT(seconds, 5.0);
    }
    // Any other failure is final at once.
    int asked = 0;
    AskWhileBusy([&] {
        ++asked;
        return EjectOutcome::Failed("no", EjectFailure::NotAllowed);
    });
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace ostra
