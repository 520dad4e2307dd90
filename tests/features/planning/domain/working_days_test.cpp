// Working-day arithmetic under the pinned zone (Europe/Berlin, with daylight saving).
#include "features/planning/domain/working_days.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

using test::localTime;
using working_days::addWeekdays;
using working_days::countWeekdays;
using working_days::subtractWeekdays;

// The definitions taken literally, one 24-hour step at a time: the reference the fast walk must
// agree with everywhere.
qint64 referenceCount(const QDateTime& start, const QDateTime& end)
{
    qint64 count = 0;
    for (QDateTime t = start; t < end; t = t.addMSecs(working_days::kDayMs)) {
        if (t.date().dayOfWeek() <= 5)
            ++count;
    }
    return count;
}

QDateTime referenceStep(const QDateTime& date, qint64 n, int direction)
{
    QDateTime t = date;
    for (qint64 reached = 0; reached < n;) {
        t = t.addMSecs(direction * working_days::kDayMs);
        if (t.date().dayOfWeek() <= 5)
            ++reached;
    }
    return t;
}

struct CountCase {
    const char* name;
    QDateTime start;
    QDateTime end;
    qint64 expected;
};

TEST(WorkingDays, CountsVisitedWorkingDays)
{
    const CountCase cases[] = {
        {"Monday to next Monday", localTime(2024, 3, 4), localTime(2024, 3, 11), 5},
        {"Saturday 09:00 to Monday 09:00", localTime(2024, 3, 9, 9), localTime(2024, 3, 11, 9), 0},
        {"Monday 10:00 to Wednesday 00:00", localTime(2024, 3, 4, 10), localTime(2024, 3, 6), 2},
        {"Monday 10:00 to Wednesday 12:00", localTime(2024, 3, 4, 10), localTime(2024, 3, 6, 12), 3},
        {"partial day: Friday 23:00 to Saturday 01:00", localTime(2024, 3, 8, 23), localTime(2024, 3, 9, 1), 1},
        {"same instant", localTime(2024, 3, 4, 10), localTime(2024, 3, 4, 10), 0},
        {"end before start", localTime(2024, 3, 6), localTime(2024, 3, 4), 0},
        {"one millisecond", localTime(2024, 3, 4), localTime(2024, 3, 4, 0, 0, 0, 1), 1},
        // Spring forward: from Friday 23:30 the third step lands on Monday 00:30, the Sunday is
        // never visited, and Monday counts although it is only 25.5 hours after Saturday's visit.
        {"spring forward skips Sunday", localTime(2024, 3, 29, 23, 30), localTime(2024, 4, 1, 1), 2},
        // Fall back: Sunday 00:30 summer time plus 24 hours is Sunday 23:30 winter time.
        {"fall back visits Sunday twice", localTime(2024, 10, 25, 0, 30), localTime(2024, 11, 1), 5},
        {"a leap year", localTime(2024, 1, 1), localTime(2025, 1, 1), 262},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countWeekdays(c.start, c.end), c.expected) << c.name;
        EXPECT_EQ(referenceCount(c.start, c.end), c.expected) << c.name << " (reference)";
    }
}

TEST(WorkingDays, StepsForwardAndBackward)
{
    const QDateTime friday = localTime(2024, 3, 15, 14);
    EXPECT_EQ(addWeekdays(friday, 1), localTime(2024, 3, 18, 14));
    EXPECT_EQ(addWeekdays(friday, 0), friday);
    EXPECT_EQ(addWeekdays(friday, -3), friday);
    EXPECT_EQ(addWeekdays(friday, 5), localTime(2024, 3, 22, 14));
    EXPECT_EQ(subtractWeekdays(localTime(2024, 3, 15), 5), localTime(2024, 3, 8));
    EXPECT_EQ(subtractWeekdays(localTime(2024, 3, 18, 9), 1), localTime(2024, 3, 15, 9));

    // A weekend start with nothing to step stays on the weekend.
    const QDateTime saturday = localTime(2024, 3, 16, 8);
    EXPECT_EQ(addWeekdays(saturday, 0), saturday);
    EXPECT_EQ(subtractWeekdays(saturday, 0), saturday);
    EXPECT_EQ(addWeekdays(saturday, 1), localTime(2024, 3, 18, 8));
}

TEST(WorkingDays, StepsExactly24HoursAcrossDaylightSaving)
{
    // Friday 00:30 winter time + 1 working day: Saturday 00:30, Sunday 00:30, Monday 01:30 summer time.
    const QDateTime result = addWeekdays(localTime(2024, 3, 29, 0, 30), 1);
    EXPECT_EQ(result, localTime(2024, 4, 1, 1, 30));
    EXPECT_EQ(result.time(), QTime(1, 30));

    // Monday 00:00 summer time back one working day: Saturday 23:00, then Friday 23:00 winter time.
    EXPECT_EQ(subtractWeekdays(localTime(2024, 4, 1), 1), localTime(2024, 3, 29, 23));
    EXPECT_EQ(subtractWeekdays(localTime(2024, 4, 1), 1).date(), QDate(2024, 3, 29));

    // The zone of the date-time is kept.
    const QDateTime utc(QDate(2024, 3, 29), QTime(0, 30), Qt::UTC);
    EXPECT_EQ(addWeekdays(utc, 1).timeSpec(), Qt::UTC);
    EXPECT_EQ(addWeekdays(utc, 1), QDateTime(QDate(2024, 4, 1), QTime(0, 30), Qt::UTC));
}

TEST(WorkingDays, LongWalksAgreeWithSingleSteps)
{
    // Times of day next to midnight are where daylight-saving changes move the day reached.
    const QTime times[] = {QTime(0, 0), QTime(0, 30), QTime(12, 0), QTime(23, 30)};
    const QDate starts[] = {QDate(2023, 10, 20), QDate(2024, 3, 27), QDate(2024, 3, 31), QDate(2024, 10, 27),
                            QDate(2037, 10, 20), QDate(1995, 9, 20), QDate(2400, 3, 20)};
    const qint64 lengths[] = {1, 4, 5, 6, 11, 37, 140, 400};
    for (const QDate& day : starts) {
        for (const QTime& time : times) {
            const QDateTime start(day, time, Qt::LocalTime);
            for (const qint64 n : lengths) {
                EXPECT_EQ(addWeekdays(start, n), referenceStep(start, n, +1))
                    << start.toString(Qt::ISODate).toStdString() << " + " << n;
                EXPECT_EQ(subtractWeekdays(start, n), referenceStep(start, n, -1))
                    << start.toString(Qt::ISODate).toStdString() << " - " << n;
                const QDateTime end = start.addMSecs(n * 31 * 3'600'000);
                EXPECT_EQ(countWeekdays(start, end), referenceCount(start, end))
                    << start.toString(Qt::ISODate).toStdString() << " for " << n;
            }
        }
    }
}

TEST(WorkingDays, FarDatesStayExact)
{
    // Noon is never moved across midnight by a daylight-saving change, so up to an end at
    // midnight the count is the plain calendar count: whole weeks times five plus the working
    // days of the remainder. The span runs past the years whose offset changes are looked up.
    const QDateTime start = localTime(2024, 5, 6, 12);  // a Monday in summer time
    const QDateTime end = localTime(9999, 12, 31);
    const qint64 days = start.date().daysTo(end.date());
    qint64 expected = days / 7 * 5;
    for (qint64 i = 0; i < days % 7; ++i)
        expected += start.date().addDays(days / 7 * 7 + i).dayOfWeek() <= 5 ? 1 : 0;
    EXPECT_EQ(countWeekdays(start, end), expected);

    const QDateTime far = addWeekdays(start, expected);
    EXPECT_EQ(far.date(), QDate(9999, 12, 31));
    EXPECT_EQ(far.time(), QTime(11, 0));             // the summer-time noon, stepped into winter time
    EXPECT_EQ(countWeekdays(start, far), expected);  // start itself counts, the landing day does not
    EXPECT_EQ(subtractWeekdays(far, expected), start);
}

TEST(WorkingDays, ImpossibleWalksEndInvalid)
{
    const QDateTime start = localTime(2024, 3, 15);
    EXPECT_FALSE(addWeekdays(start, std::numeric_limits<qint64>::max()).isValid());
    EXPECT_FALSE(subtractWeekdays(start, std::numeric_limits<qint64>::max()).isValid());
    EXPECT_FALSE(addWeekdays(QDateTime(), 3).isValid());
    EXPECT_EQ(countWeekdays(QDateTime(), start), 0);
    EXPECT_EQ(working_days::wholeDaysBetween(QDateTime(), start), 0);
}

}  // namespace
}  // namespace kestrune
