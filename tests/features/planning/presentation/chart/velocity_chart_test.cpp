/*
 * Checks how velocity snapshots turn into bar heights, an average line, a trend mark and texts,
 * partly through the plain function velocityChartFigures and partly through
 * VelocityChartViewModel, which is filled by setSnapshots and then read. Bars are scaled so that
 * the fastest one shown fills the plot, while average and trend are taken from the whole input.
 * The function is given the plot height of 136 directly; the view model is built with 160 and
 * arrives at the same 136. The last tests cover the bar colours and the shortened iteration names
 * on their own.
 */
#include "features/planning/presentation/chart/velocity_chart.h"
#include "features/planning/presentation/chart/velocity_chart_view_model.h"
#include "support/fixed_clock.h"
#include "support/velocity_builders.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

using test::localTime;

// Iteration n of planning repository "plan", "Sprint <n>" unless named, starting n fortnights after
// Monday 1 January 2024 and lasting two weeks.
VelocitySnapshotEntity snapshot(int n, double velocity, qint64 planned = 10, qint64 completed = 10, QString name = {})
{
    // A larger n starts later, so n is also the order in which the chart has to show the
    // snapshots, whatever their order in the list.
    const QDateTime start = localTime(2024, 1, 1, 9, 0).addSecs(qint64(n) * 14 * 86'400);
    return test::velocitySnapshotWith({
        .id = QString::number(n),
        .planningRepoId = "plan",
        .iterationId = "it-" + QString::number(n),
        .iterationName = name.isEmpty() ? "Sprint " + QString::number(n) : name,
        .startDate = start,
        .endDate = start.addSecs(14 * 86'400),
        .plannedPoints = planned,
        .completedPoints = completed,
        .velocity = velocity,
    });
}

TEST(VelocityChartFigures, TwelveSnapshotsShowTheEightLatestWhileAverageAndTrendUseAll)
{
    QList<VelocitySnapshotEntity> snapshots;
    // Given newest first: the chart orders by start date itself. Velocities 1..12, with the
    // first four (oldest) very fast so that they move the average but not the bars.
    for (int n = 12; n >= 1; --n)
        snapshots.append(snapshot(n, n <= 4 ? 40.0 : double(n)));
    const VelocityChartFigures figures = velocityChartFigures(snapshots, 8, 136);

    ASSERT_EQ(figures.bars.size(), 8);
    QStringList labels;
    for (const VelocityBar& bar : figures.bars)
        labels << bar.label;
    // The latest eight, oldest on the left, with "Sprint 5" shortened to "S5".
    EXPECT_EQ(labels, QStringList({"S5", "S6", "S7", "S8", "S9", "S10", "S11", "S12"}));
    // The scale comes from the bars shown: the 40.0 of iterations 1 to 4 would otherwise squeeze
    // every bar to less than a third of the plot.
    EXPECT_DOUBLE_EQ(figures.maxVelocity, 12.0);
    EXPECT_DOUBLE_EQ(figures.bars.last().height, 136.0);
    // Height is velocity / maximum * plot height, here about 56.7.
    EXPECT_DOUBLE_EQ(figures.bars.first().height, 5.0 / 12.0 * 136.0);
    // (160 + 68) / 12 = 19, so the line lies at 19 / 12 * 136, about 215. It is not clamped to the
    // plot.
    const double average = (4 * 40.0 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12) / 12.0;
    EXPECT_DOUBLE_EQ(figures.average, average);
    // Above the tallest bar, since it counts the fast old iterations too.
    EXPECT_DOUBLE_EQ(figures.averageLineHeight, average / 12.0 * 136.0);
    EXPECT_GT(figures.averageLineHeight, 136.0);
    // The step from 11 to 12 decides; the drop from 40 to 5 further back has no say.
    EXPECT_EQ(figures.trend, 1);
}

// With a maximum of 0 the scaling would be 0/0. The heights must come out as 0.0, as NaN would
// fail the comparison.
TEST(VelocityChartFigures, AllZeroVelocitiesSitAtTheBottom)
{
    VelocityChartViewModel chart(160, 8);
    chart.setSnapshots({snapshot(1, 0), snapshot(2, 0), snapshot(3, 0)});
    for (const VelocityBar& bar : chart.figures().bars)
        EXPECT_EQ(bar.height, 0.0);
    EXPECT_EQ(chart.averageLineHeight(), 0.0);
    EXPECT_EQ(chart.axisMaxText(), "0.0");
    EXPECT_EQ(chart.axisMidText(), "0.0");
    EXPECT_EQ(chart.trend(), 0);
    EXPECT_EQ(chart.trendText(), "");
    EXPECT_EQ(chart.averageText(), "0.0 pts/day avg");
}

TEST(VelocityChartFigures, OneSnapshotFillsThePlotWithTheAverageAtItsTop)
{
    VelocityChartViewModel chart(160, 8);
    chart.setSnapshots({snapshot(1, 2.25, 20, 17)});
    ASSERT_EQ(chart.figures().bars.size(), 1);
    // A single snapshot is both maximum and average, so bar and line reach the full height.
    EXPECT_DOUBLE_EQ(chart.figures().bars[0].height, 136.0);
    EXPECT_DOUBLE_EQ(chart.averageLineHeight(), 136.0);
    EXPECT_EQ(chart.trend(), 0);
    // 2.25 is an exact half and rounds up to 2.3.
    EXPECT_EQ(chart.axisMaxText(), "2.3");
    // Half of the unrounded maximum, 1.125, not half of the 2.3 on display.
    EXPECT_EQ(chart.axisMidText(), "1.1");
    // 17 of 20 points are 85%.
    EXPECT_EQ(chart.figures().bars[0].tooltip, "2.3 pts/day\n85% completed");
    EXPECT_EQ(chart.figures().bars[0].spoken, "Sprint 1: 2.3 pts/day, 85% completed");
}

// Five points done with none planned count as 0% instead of dividing by zero.
TEST(VelocityChartFigures, NoPlannedPointsIsACompletionOfZero)
{
    const VelocityChartFigures figures = velocityChartFigures({snapshot(1, 3, 0, 5)}, 8, 136);
    EXPECT_EQ(figures.bars[0].completionRatio, 0.0);
    EXPECT_EQ(figures.bars[0].tooltip, "3.0 pts/day\n0% completed");
}

TEST(VelocityChartFigures, EmptyInputHasNoBars)
{
    VelocityChartViewModel chart(160, 8);
    chart.setSnapshots({});
    EXPECT_TRUE(chart.empty());
    EXPECT_EQ(chart.emptyText(), "No velocity data yet");
}

// The steps are 0.05, 0.15 and -0.15: the first stays under the threshold of 0.1 and leaves the
// text empty, the others show their direction.
TEST(VelocityChartFigures, TrendMarkByTheLatestChange)
{
    struct Case {
        double previous, latest;
        int trend;
        const char* text;
    } cases[] = {{2.0, 2.05, 0, ""}, {2.0, 2.15, 1, "Improving"}, {2.0, 1.85, -1, "Declining"}};
    for (const Case& c : cases) {
        VelocityChartViewModel chart(160, 8);
        chart.setSnapshots({snapshot(1, c.previous), snapshot(2, c.latest)});
        EXPECT_EQ(chart.trend(), c.trend) << c.latest;
        EXPECT_EQ(chart.trendText(), c.text) << c.latest;
    }
    VelocityChartViewModel declining(160, 8);
    declining.setSnapshots({snapshot(1, 2.0), snapshot(2, 1.85)});
    // The same orange that velocityBarColor gives from 50% up to 70%.
    EXPECT_EQ(declining.trendColor(), QColor::fromRgba(0xFFFF9800));
}

// Each threshold belongs to the better band: 0.9 is green and 0.8999 primary, 0.7 primary and
// 0.6999 orange, 0.5 orange and 0.4999 the error colour. Ratios above 1 stay green.
TEST(VelocityBarColor, ThresholdsAtNinetySeventyAndFiftyPercent)
{
    // Primary and error are passed in by the caller, so two arbitrary colours, distinct from the
    // fixed green and orange, show which one was picked.
    const QColor primary(0x11, 0x22, 0x33);
    const QColor error(0xAA, 0x00, 0x00);
    const QColor green = QColor::fromRgba(0xFF4CAF50);
    const QColor orange = QColor::fromRgba(0xFFFF9800);
    struct Case {
        double ratio;
        QColor expected;
    } cases[] = {{1.2, green},     {0.9, green},  {0.8999, primary}, {0.7, primary},
                 {0.6999, orange}, {0.5, orange}, {0.4999, error},   {0.0, error}};
    for (const Case& c : cases)
        EXPECT_EQ(velocityBarColor(c.ratio, primary, error), c.expected) << c.ratio;
}

// "Sprint" or "Iteration" in either case, followed by a number, becomes its capital initial and
// the number. Other names are cut to four UTF-16 units, so "Week 42" gives "Week", and "Sprint"
// without a number gives "Spri".
TEST(FormatIterationName, ShortLabels)
{
    const std::pair<QString, QString>
        cases[] =
            {
                {"sprint 3", "S3"},       {"ITERATION 4", "I4"}, {"Q1", "Q1"},       {"Release 2", "Rele"},
                {"Sprint 12", "S12"},     {"Week 42", "Week"},   {"Sprint", "Spri"}, {"", ""},
                {"abc\U0001F600", "abc"},  // four units would split the emoji's surrogate pair
            };
    for (const auto& [name, label] : cases)
        EXPECT_EQ(formatIterationName(name), label) << name.toStdString();
}

}  // namespace
}  // namespace kestrune
