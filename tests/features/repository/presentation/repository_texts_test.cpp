// The repository screen's formatters: the header date, the level message, the two relative times,
// the 30-day strip across a clock change, cell opacities, segment weights and the bus factor badge.
#include "features/repository/presentation/repository_detail_texts.h"

#include "support/fixed_clock.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::repository;
using kestrune::test::localTime;

namespace {

// Age is counted in whole 24-hour spans, not by calendar date: 23 hours before noon on 20 March is
// 13:00 on the 19th, yet it still reads "today", and 30 hours is one full span, so "yesterday".
TEST(RepositoryTexts, FormatDate)
{
    const QDateTime now = localTime(2026, 3, 20, 12);
    struct Case {
        qint64 hoursAgo;
        const char* text;
    };
    // The case of 6 days and 23 hours pins the rounding down: 167 hours give 6 full days. At 10
    // days the wording gives way to a plain date.
    const Case cases[] = {
        {0, "today"},          {23, "today"}, {30, "yesterday"}, {72, "3 days ago"}, {6 * 24 + 23, "6 days ago"},
        {10 * 24, "3/10/2026"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hoursAgo);
        EXPECT_EQ(formatDate(now.addSecs(-c.hoursAgo * 3600), now), c.text);
    }
    // Month comes first, without leading zeros, and the year is written out.
    EXPECT_EQ(formatDate(localTime(2025, 11, 3, 9), now), "11/3/2025");
}

// Both thresholds belong to the better level: exactly 0.7 is good and exactly 0.4 is medium, while
// 0.39 drops to the lowest message.
TEST(RepositoryTexts, LevelMessages)
{
    EXPECT_EQ(levelMessage(0.7), "This repository is in good health with active development and low risk.");
    EXPECT_EQ(levelMessage(0.4), "This repository has some areas that could use attention.");
    EXPECT_EQ(levelMessage(0.39), "This repository may need immediate attention. Review the issues below.");
    // The same 0.4 limit reached by arithmetic, as four deductions of 0.15 would leave it, must
    // not slip to the message below through rounding.
    EXPECT_EQ(levelMessage(1.0 - 4 * 0.15), "This repository has some areas that could use attention.");
}

// One age goes through both formatters. They agree from minutes to days, then part: the activity
// text moves on to weeks at 7 days and months at 30, the calculated text keeps counting days.
TEST(RepositoryTexts, RelativeTimes)
{
    const QDateTime now = localTime(2026, 3, 20, 12);
    struct Case {
        qint64 minutesAgo;
        const char* activity;
        const char* calculated;
    };
    // Units are divided and rounded down: 10 days are 1 week, 29 days are still 4 weeks, 65 days
    // are 2 months of 30 days.
    const Case cases[] = {
        {0, "0m ago", "just now"},
        {45, "45m ago", "45m ago"},
        {3 * 60, "3h ago", "3h ago"},
        {3 * 24 * 60, "3d ago", "3d ago"},
        {7 * 24 * 60, "1w ago", "7d ago"},
        {10 * 24 * 60, "1w ago", "10d ago"},
        {28 * 24 * 60, "4w ago", "28d ago"},
        {29 * 24 * 60, "4w ago", "29d ago"},
        {30 * 24 * 60, "1mo ago", "30d ago"},
        {65 * 24 * 60, "2mo ago", "65d ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutesAgo);
        const QDateTime then = now.addSecs(-c.minutesAgo * 60);
        EXPECT_EQ(formatRelativeTime(then, now), c.activity);
        EXPECT_EQ(formatCalculatedAgo(then, now), c.calculated);
    }
}

TEST(RepositoryTexts, StripCountsCalendarDaysAcrossAClockChange)
{
    // Europe/Berlin moves to summer time on 31 March 2024.
    const QDateTime now = localTime(2024, 4, 10, 0, 30);
    // The strip has to step by date. Going back 29 times 24 hours from 00:30 on 10 April would
    // land at 23:30 on 11 March, because 31 March has 23 hours.
    const QList<QDate> days = stripDays(now);
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days.front(), QDate(2024, 3, 12));
    EXPECT_EQ(days.back(), QDate(2024, 4, 10));
    for (qsizetype i = 1; i < days.size(); ++i)
        EXPECT_EQ(days[i - 1].addDays(1), days[i]);
    EXPECT_EQ(shortDate(days.front()), "Mar 12");
    EXPECT_EQ(shortDate(days.back()), "Apr 10");

    // Keys are local midnights, so the entry for 1 April lies 23 hours after the one for 31 March.
    // A lookup by fixed 24-hour steps would miss it.
    OrderedMap<QDateTime, int> byDay;
    byDay.insert(QDate(2024, 3, 30).startOfDay(), 1);
    byDay.insert(QDate(2024, 3, 31).startOfDay(), 4);
    byDay.insert(QDate(2024, 4, 1).startOfDay(), 2);
    const ActivitySummary summary({.commitCount = 7,
                                   .authorCount = 1,
                                   .commitsByDay = byDay,
                                   .lastCommitAt = QDate(2024, 4, 1).startOfDay(),
                                   .activeDays = 3});
    EXPECT_EQ(commitsOn(summary, QDate(2024, 3, 30)), 1);
    EXPECT_EQ(commitsOn(summary, QDate(2024, 3, 31)), 4);
    EXPECT_EQ(commitsOn(summary, QDate(2024, 4, 1)), 2);
    // A day without an entry counts as zero.
    EXPECT_EQ(commitsOn(summary, QDate(2024, 4, 2)), 0);
    // The busiest single day, not the total of 7.
    EXPECT_EQ(maxDayCount(summary), 4);
}

// The values fit 0.2 + 0.8 × count / maximum: 1 of 4 gives 0.4 and 4 of 4 gives 1.0. A count of
// zero is apart from this and gives 0, not 0.2.
TEST(RepositoryTexts, CellOpacities)
{
    EXPECT_DOUBLE_EQ(cellOpacity(0, 4), 0.0);
    EXPECT_DOUBLE_EQ(cellOpacity(1, 4), 0.4);
    EXPECT_DOUBLE_EQ(cellOpacity(4, 4), 1.0);
    EXPECT_DOUBLE_EQ(cellOpacity(2, 0), 1.8);  // a maximum below 1 counts as 1
}

// A weight is the percentage in tenths, rounded and held between 1 and 1000: 42.5 becomes 425,
// 0.15 becomes 2, and 250 stops at 1000. The lower limit keeps a tiny share from getting no
// weight.
TEST(RepositoryTexts, SegmentWeights)
{
    EXPECT_EQ(segmentWeight(0.04), 1);
    EXPECT_EQ(segmentWeight(0.0), 1);
    EXPECT_EQ(segmentWeight(0.05), 1);
    EXPECT_EQ(segmentWeight(0.15), 2);
    EXPECT_EQ(segmentWeight(42.5), 425);
    EXPECT_EQ(segmentWeight(100.0), 1000);
    EXPECT_EQ(segmentWeight(250.0), 1000);
    // NaN compares false with both limits, so it needs its own check to end at 1.
    EXPECT_EQ(segmentWeight(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(percentageText(42.5), "42.5%");
}

TEST(RepositoryTexts, BusFactorBadge)
{
    struct Case {
        int busFactor;
        const char* tooltip;
        const char* colour;
        const char* icon;
    };
    // Zero means there is no data and is kept apart from the high risk of 1. From 3 upwards the
    // verdict stays the same, as the case of 7 shows.
    const Case cases[] = {
        {0, "No contributor data", "outline", "group"},
        {1, "High risk: Single point of failure", "error", "warning"},
        {2, "Medium risk: Limited knowledge distribution", "caution", "group"},
        {3, "Good: Healthy contributor distribution", "positive", "group"},
        {7, "Good: Healthy contributor distribution", "positive", "group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busFactor);
        const BusFactorVerdict v = busFactorVerdict(c.busFactor);
        EXPECT_EQ(v.tooltip, c.tooltip);
        EXPECT_EQ(v.colour, c.colour);
        EXPECT_EQ(v.icon, c.icon);
    }
}

}  // namespace
