// The date picker's keyboard moves: day, week, month and week-end steps, across month and year
// ends, stopping at the range's ends, and the first move without a chosen day.
#include "platform/ui/date_picker.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrune;
using namespace kestrune::test;

namespace {

using Move = std::function<void(ui::DatePicker&)>;

struct MoveCase {
    const char* name;
    QDate initial;  // invalid: nothing chosen
    Move move;
    QDate chosen;
    int shownMonth;
};

void days(ui::DatePicker& p, int n)
{
    p.moveDays(n);
}

// Today is Tuesday 10 March 2026; the range is 1 March 2026 to 31 January 2027.
const QDate kFirst(2026, 3, 1);
const QDate kLast(2027, 1, 31);

TEST(DatePickerKeys, MovesStayInTheRangeAndShowTheirMonth)
{
    const MoveCase cases[] = {
        {"right", QDate(2026, 3, 24), [](auto& p) { days(p, 1); }, QDate(2026, 3, 25), 3},
        {"down crosses into April", QDate(2026, 3, 28), [](auto& p) { days(p, 7); }, QDate(2026, 4, 4), 4},
        {"left crosses back", QDate(2026, 4, 1), [](auto& p) { days(p, -1); }, QDate(2026, 3, 31), 3},
        {"page down to a shorter month", QDate(2026, 3, 31), [](auto& p) { p.moveMonths(1); }, QDate(2026, 4, 30), 4},
        {"page up", QDate(2026, 5, 15), [](auto& p) { p.moveMonths(-1); }, QDate(2026, 4, 15), 4},
        {"home is Sunday", QDate(2026, 3, 25), [](auto& p) { p.moveToWeekStart(); }, QDate(2026, 3, 22), 3},
        {"end is Saturday", QDate(2026, 3, 25), [](auto& p) { p.moveToWeekEnd(); }, QDate(2026, 3, 28), 3},
        {"home on a Sunday stays", QDate(2026, 3, 22), [](auto& p) { p.moveToWeekStart(); }, QDate(2026, 3, 22), 3},
        {"end crosses the month", QDate(2026, 3, 30), [](auto& p) { p.moveToWeekEnd(); }, QDate(2026, 4, 4), 4},
        {"down across the year", QDate(2026, 12, 28), [](auto& p) { days(p, 7); }, QDate(2027, 1, 4), 1},
        // The ends of the range: a move past one stops on it.
        {"left from the first day", kFirst, [](auto& p) { days(p, -1); }, kFirst, 3},
        {"up past the first day", QDate(2026, 3, 4), [](auto& p) { days(p, -7); }, kFirst, 3},
        {"home past the first day", kFirst, [](auto& p) { p.moveToWeekStart(); }, kFirst, 3},
        {"page up past the first day", QDate(2026, 3, 20), [](auto& p) { p.moveMonths(-1); }, kFirst, 3},
        {"page down past the last day", QDate(2027, 1, 20), [](auto& p) { p.moveMonths(1); }, kLast, 1},
        {"end past the last day", kLast, [](auto& p) { p.moveToWeekEnd(); }, kLast, 1},
        {"right from the last day", kLast, [](auto& p) { days(p, 1); }, kLast, 1},
        // Nothing chosen: the first move only chooses today (in the month shown).
        {"first move chooses today", QDate(), [](auto& p) { days(p, 1); }, QDate(2026, 3, 10), 3},
        {"then moves", QDate(),
         [](auto& p) {
             days(p, 1);
             days(p, 1);
         },
         QDate(2026, 3, 11), 3},
        {"elsewhere the month's first day", QDate(),
         [](auto& p) {
             p.nextMonth();
             p.moveToWeekEnd();
         },
         QDate(2026, 4, 1), 4},
    };
    FixedClock clock(localTime(2026, 3, 10, 9));
    for (const MoveCase& c : cases) {
        ui::DatePicker picker("Pick", kFirst, kLast, c.initial, {});
        c.move(picker);
        EXPECT_EQ(picker.chosen(), c.chosen) << c.name;
        EXPECT_EQ(picker.shownMonth(), c.shownMonth) << c.name;
    }
}

TEST(DatePickerKeys, AMoveReportsTheNewDayAndMonthOnce)
{
    FixedClock clock(localTime(2026, 3, 10, 9));
    QDate accepted;
    ui::DatePicker picker("Pick", kFirst, kLast, QDate(2026, 3, 31), [&](QDate d) { accepted = d; });
    int chosenSignals = 0;
    int shownSignals = 0;
    QObject::connect(&picker, &ui::DatePicker::chosenChanged, [&] { ++chosenSignals; });
    QObject::connect(&picker, &ui::DatePicker::shownChanged, [&] { ++shownSignals; });
    picker.moveDays(1);
    EXPECT_EQ(chosenSignals, 1);
    EXPECT_EQ(shownSignals, 1);
    picker.moveDays(1);
    EXPECT_EQ(shownSignals, 1);  // still April
    picker.moveDays(-40);        // stops on the first day, back in March
    EXPECT_EQ(picker.chosen(), kFirst);
    EXPECT_EQ(shownSignals, 2);
    picker.moveDays(-1);  // nothing left to move to
    EXPECT_EQ(chosenSignals, 3);
    picker.accept();
    EXPECT_EQ(accepted, kFirst);
}

}  // namespace
