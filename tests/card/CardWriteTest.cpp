#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/CardWrite.h"
#include "support/WriterFixture.h"

namespace ostra::test {
namespace {

// A card is ejected after its write exactly when the caller's rule says so, and only once
// the writer has let go of it; what went wrong with the eject is what the user reads after
// the success message.
TEST_F(WriterTest, CardWriteEjectsAsItsCallerAsks) {
    const struct {
        EjectWhen when;
        bool writeFails;
        bool ejects;
    } cases[] = {
        {EjectWhen::Never, false, false},  {EjectWhen::Never, true, false},
        {EjectWhen::Written, false, true}, {EjectWhen::Written, true, false},
        {EjectWhen::Always, false, true},  {EjectWhen::Always, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.when) * 2 + (c.writeFails ? 1 : 0));
        files.failWriteNumber = c.writeFails ? files.writes + 1 : 0;
        std::vector<std::string> ejected;
        int rootsLeftBeforeEject = -1;
        const EjectOutcome answer = EjectOutcome::Failed("target is busy", EjectFailure::Busy);
        const CardWriteOutcome outcome = WriteCard(
            Request(out.File("record.bin"), true), out.File(""), c.when,
            [&](const std::string& root) {
                ejected.push_back(root);
                rootsLeftBeforeEject = files.leftToRoot;
                return answer;
            },
            files);
        EXPECT_EQ(outcome.write.written, !c.writeFails);
        EXPECT_EQ(outcome.eject.has_value(), c.ejects);
        EXPECT_EQ(ejected,
                  c.ejects ? std::vector<std::string>{out.File("")} : std::vector<std::string>{});
        EXPECT_EQ(EjectProblem(outcome), c.ejects ? EjectFailedMessage(answer) : Phrase());
        if (c.ejects && !c.writeFails) {
            EXPECT_GT(rootsLeftBeforeEject, 0);  // the writer let go of the card first
        }
    }
}

TEST_F(WriterTest, AnEjectedCardHasNoProblemToTell) {
    const CardWriteOutcome outcome = WriteCard(
        Request(out.File("record.bin"), true), out.File(""), EjectWhen::Written,
        [](const std::string&) { return EjectOutcome::Done(); }, files);
    ASSERT_TRUE(outcome.eject.has_value());
    EXPECT_TRUE(outcome.eject->ejected);
    EXPECT_TRUE(EjectProblem(outcome).Empty());
}

}  // namespace
}  // namespace ostra::test
