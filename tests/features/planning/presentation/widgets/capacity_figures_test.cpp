// The capacity indicator's figures: the worked examples, the forms without data, and inputs that
// make zeros and infinities (run under UBSan: no such value may reach an integer conversion).
#include "features/planning/presentation/widgets/capacity_figures.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrune {
namespace {

// Builds a summary whose default member and snapshot counts are above zero, so that figures are
// shown; a test passes other counts to get the forms without data.
CapacitySummary summary(double totalFte, double rate, qint64 members = 2, qint64 snapshots = 3)
{
    return CapacitySummary({.activeMemberCount = members,
                            .totalFte = totalFte,
                            .pointsPerFteDay = rate,
                            .completedSnapshotCount = snapshots});
}

// Fills the struct by position. The three numbers share a type, as do the two flags, so a changed
// field order would still compile and mix them up.
CapacityInputs inputs(qint64 total, qint64 completed, qint64 weekdays, bool isCompleted = false, bool compact = false)
{
    return CapacityInputs{total, completed, weekdays, isCompleted, compact};
}

// With 2 points per FTE-day, 20 points cost 10.0 and the 12 left cost 6.0. Available is 2.0 FTE ×
// 5 days × 0.85 = 8.5, and 6.0 / 8.5 = 0.706 gives 71%.
TEST(CapacityFigures, TightWithinTheWeek)
{
    const CapacityFigures f = capacityFigures(summary(2.0, 2.0), inputs(20, 8, 5, false, true));
    EXPECT_EQ(f.form, CapacityForm::compact);
    EXPECT_EQ(f.costText, "10.0");
    EXPECT_EQ(f.completedValue, "4.0");
    EXPECT_EQ(f.remainingValue, "6.0");
    EXPECT_EQ(f.availableValue, "8.5");
    EXPECT_EQ(f.status, CapacityStatus::tight);
    EXPECT_EQ(f.statusText, "Tight");
    EXPECT_EQ(f.compactText, QString::fromUtf8("71% · 10.0 FTE-d"));
    EXPECT_EQ(f.tooltip,
              "Total cost: 10.0 FTE-days\nRemaining: 6.0 FTE-days\nAvailable: 8.5 FTE-days (with 85% focus)");
    EXPECT_FALSE(f.remainingHighlighted);
    EXPECT_FALSE(f.showShortfall);
    EXPECT_EQ(f.completedSub, "8 pts done");
    EXPECT_EQ(f.remainingSub, "12 pts left");
    EXPECT_EQ(f.availableSub, QString::fromUtf8("2.0 FTE × 5 d"));
    // The whole cost (10.0) exceeds what is left of capacity (8.5): the bar is over, with the
    // marker at 0.85 of it, done 40 and remaining 60, and no empty segment.
    EXPECT_TRUE(f.bar.over);
    EXPECT_DOUBLE_EQ(f.bar.capacityFraction, 0.85);
    EXPECT_EQ(f.bar.done.weight, 40);
    EXPECT_EQ(f.bar.remaining.weight, 60);
    EXPECT_FALSE(f.bar.empty.shown);
}

TEST(CapacityFigures, OverCapacityTellsTheShortfall)
{
    const CapacityFigures f = capacityFigures(summary(2.0, 2.0), inputs(20, 8, 2));
    EXPECT_EQ(f.form, CapacityForm::full);
    EXPECT_EQ(f.availableValue, "3.4");
    EXPECT_EQ(f.statusText, "Over capacity");
    EXPECT_TRUE(f.remainingHighlighted);
    ASSERT_TRUE(f.showShortfall);
    EXPECT_EQ(f.shortfallText, "Need 2.6 more FTE-days, or reduce scope by 5 pts");
    EXPECT_EQ(f.percent, 176);
    EXPECT_TRUE(f.bar.over);
    EXPECT_FALSE(f.bar.empty.shown);
}

// The status compares the remaining cost with the available capacity. A ratio of exactly 1.0 is
// still tight, and finished work is complete even when the capacity is 0, so that case must be
// decided before the ratio.
TEST(CapacityFigures, StatusThresholds)
{
    const struct {
        qint64 total, completed;
        double fte;
        qint64 weekdays;
        const char* status;
    } cases[] = {
        {0, 0, 1.0, 5, "Complete"},        // no Must points at all
        {10, 10, 1.0, 0, "Complete"},      // everything done, even past the commit date
        {7, 0, 2.0, 5, "On track"},        // 3.5 of 8.5: 0.41
        {12, 0, 2.0, 4, "Tight"},          // 6.0 of 6.8: 0.88
        {17, 0, 2.0, 5, "Tight"},          // 8.5 of 8.5: exactly 1.0
        {18, 0, 2.0, 5, "Over capacity"},  // 9.0 of 8.5
    };
    for (const auto& c : cases) {
        const CapacityFigures f = capacityFigures(summary(c.fte, 2.0), inputs(c.total, c.completed, c.weekdays));
        EXPECT_EQ(f.statusText, c.status) << c.total << "/" << c.completed;
    }
}

// Figures need both members and completed snapshots; a count of zero or below is treated as
// missing. The compact form has no room for the hint and shows nothing, completed or not.
TEST(CapacityFigures, WithoutTeamOrHistoryThereIsOnlyTheHint)
{
    for (const CapacitySummary& s : {summary(2.0, 2.0, 0, 3), summary(2.0, 2.0, 2, 0), summary(2.0, 2.0, -1, -1)}) {
        EXPECT_EQ(capacityFigures(s, inputs(20, 8, 5)).form, CapacityForm::hint);
        EXPECT_EQ(capacityFigures(s, inputs(20, 8, 5, false, true)).form, CapacityForm::nothing);
        EXPECT_EQ(capacityFigures(s, inputs(20, 8, 5, true, true)).form, CapacityForm::nothing);
    }
}

// A completed milestone takes its own form even when compact is asked for. Zero weekdays left
// would otherwise mean over capacity, but here no shortfall is shown.
TEST(CapacityFigures, CompletedShowsOnlyTheTotalCost)
{
    const CapacityFigures f = capacityFigures(summary(2.0, 2.0), inputs(20, 8, 0, true, true));
    EXPECT_EQ(f.form, CapacityForm::completed);
    EXPECT_EQ(f.compactText, "10.0 FTE-d");
    EXPECT_EQ(f.tooltip, "Milestone cost 10.0 FTE-days");
    EXPECT_EQ(f.completedCostText, "Actual cost: 10.0 FTE-days (20 points)");
    EXPECT_FALSE(f.showShortfall);
}

// Each row goes through the same division and rounding as ordinary figures. No capacity gives
// 999%, the upper limit, whatever the cost. The points part of the shortfall appears when there is
// a whole number of points to name: 6.0 FTE-days at rate 2 are 12 points, while at rate 0 they
// come to 0 and the part is left out.
TEST(CapacityFigures, ZerosAndInfinitiesNeverReachAnInteger)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double fte, rate;
        qint64 total, completed, weekdays;
        const char* status;
        qint64 percent;
        const char* compact;
        const char* shortfall;  // empty: none
    } cases[] = {
        {"commit date passed", 2.0, 2.0, 20, 8, 0, "Over capacity", 999, "999% · 10.0 FTE-d",
         "Need 6.0 more FTE-days, or reduce scope by 12 pts"},
        {"rate still loading, date passed", 2.0, 0.0, 20, 8, 0, "Over capacity", 999, "999% · 0.0 FTE-d",
         "Need 0.0 more FTE-days"},
        {"rate still loading", 2.0, 0.0, 20, 8, 5, "On track", 0, "0% · 0.0 FTE-d", ""},
        {"nothing at all", 0.0, 0.0, 0, 0, 0, "Complete", 999, "999% · 0.0 FTE-d", "Need 0.0 more FTE-days"},
        {"no FTE", 0.0, 2.0, 20, 8, 5, "Over capacity", 999, "999% · 10.0 FTE-d",
         "Need 6.0 more FTE-days, or reduce scope by 12 pts"},
        {"a rate so small its inverse overflows", 2.0, 1e-320, 20, 8, 5, "Over capacity", 999, "999% · inf FTE-d",
         "Need inf more FTE-days, or reduce scope by 12 pts"},
        {"infinite FTE", inf, 2.0, 20, 8, 5, "On track", 0, "0% · 10.0 FTE-d", ""},
        // No capacity that compares above 0 counts as none.
        {"FTE not a number", nan, 2.0, 20, 8, 5, "Over capacity", 999, "999% · 10.0 FTE-d", "Need nan more FTE-days"},
        {"infinite rate", 2.0, inf, 20, 8, 5, "On track", 0, "0% · 0.0 FTE-d", ""},
        {"more done than planned", 2.0, 2.0, 8, 20, 5, "On track", 0, "0% · 4.0 FTE-d", ""},
    };
    for (const auto& c : cases) {
        // Puts the row's name into failure messages, as the checks below are shared by all rows.
        SCOPED_TRACE(c.name);
        const CapacityFigures f = capacityFigures(summary(c.fte, c.rate), inputs(c.total, c.completed, c.weekdays));
        EXPECT_EQ(f.statusText, c.status);
        EXPECT_EQ(f.percent, c.percent);
        EXPECT_EQ(f.compactText, QString::fromUtf8(c.compact));
        EXPECT_EQ(f.shortfallText, c.shortfall);
        // A segment that is shown needs a weight from 1 to 100 even when the costs are infinite or
        // not a number; a hidden one may hold anything.
        for (const CostBarSegment& s : {f.bar.done, f.bar.remaining, f.bar.empty})
            EXPECT_TRUE(!s.shown || (s.weight >= 1 && s.weight <= 100));
        // A NaN fraction fails this comparison too, so the two bounds also prove that the value is
        // a number.
        EXPECT_GE(f.bar.capacityFraction, 0.0);
        EXPECT_LE(f.bar.capacityFraction, 1.0);
    }
}

// Values are rounded to the nearest whole number, halves upwards as in 0.5 to 1, and kept within
// the limits: 1e300 and infinity give 999, -3 gives 0. NaN has no order, so it needs a fixed
// result, the lower limit.
TEST(CapacityFigures, RoundedWithinHoldsEveryValue)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        qint64 expected;
    } cases[] = {{0.5, 1},     {1.49, 1},  {70.588, 71}, {-3, 0},
                 {1e300, 999}, {inf, 999}, {-inf, 0},    {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(roundedWithin(c.value, 0, 999), c.expected) << c.value;
}

}  // namespace
}  // namespace kestrune
