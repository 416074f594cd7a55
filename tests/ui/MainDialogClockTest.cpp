#include <QDateEdit>
#include <QTimeEdit>
#include <vector>

#include "ui/UiFixture.h"

namespace ostra::test {
namespace {

using namespace main_dialog;

// The pickers show the computer's clock until the user sets one; a write takes the clock of its
// own moment; "now" puts them back.
TEST_F(UiTest, ClockFollowsTheComputerUntilTheUserSetsIt) {
    drives = {Card(card.File(""))};
    ui::MainDialog& d = Open();
    auto* time = Main().Get<QTimeEdit>(kTime);
    auto* date = Main().Get<QDateEdit>(kDate);
    EXPECT_EQ(time->time(), QTime(10, 0, 0));
    EXPECT_EQ(date->date(), QDate(2026, 12, 17));

    now = {2026, 12, 17, 10, 10, 5};
    d.ClockTick();
    EXPECT_EQ(time->time(), QTime(10, 10, 5));
    // Ten minutes on, between two seconds: the write takes the clock of its moment.
    now = {2026, 12, 18, 0, 0, 30};
    Click(Main(), kInitCard);
    EXPECT_EQ(ImageClock(card.File("record.bin")), (std::vector<int>{0, 0, 30, 26, 12, 18}));

    // The window's own second may have come during the write (a slow one, as under wine);
    // the fields show the computer's day from here on, whichever it was.
    d.ClockTick();
    EXPECT_EQ(date->date(), QDate(2026, 12, 18));

    // The user's value stays, second after second, and is what is written.
    time->setTime(QTime(8, 0, 0));
    EXPECT_FALSE(d.ClockFollowsComputer());
    now = {2026, 12, 19, 0, 5, 0};
    d.ClockTick();
    EXPECT_EQ(time->time(), QTime(8, 0, 0));
    EXPECT_EQ(date->date(), QDate(2026, 12, 18));
    Click(Main(), kInitCard);
    EXPECT_EQ(ImageClock(card.File("record.bin")), (std::vector<int>{8, 0, 0, 26, 12, 18}));

    d.ClockToNow();
    EXPECT_TRUE(d.ClockFollowsComputer());
    EXPECT_EQ(time->time(), QTime(0, 5, 0));
    EXPECT_EQ(date->date(), QDate(2026, 12, 19));
}

}  // namespace
}  // namespace ostra::test
